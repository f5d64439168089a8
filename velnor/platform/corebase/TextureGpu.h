#pragma once

#include <cstdint>

#include <velnor/core/cvdata/Image.h>
#include <velnor/platform/corebase/gl/GlHandle.h>

namespace velnor::core::cvdata {

/// An OpenGL texture, 2-D or rectangle, with nearest filtering and its edge texels repeated outside.
///
/// Image row y is texture row y. The image's label decides what its bytes mean: the red of a `BGR` image and
/// of an `RGB` image both go to the texture's red, and an `OTHER3` image counts as `RGB`. Between colour and
/// grey the luminance is taken or the grey repeated. Integer textures take the values as they are, clamped to
/// the range of their channels. Others map the values of unsigned integer images to the range 0 to 1 and
/// those of signed ones to -1 to 1, with 1 for the largest value of the depth; float textures keep what is
/// below 0, the others hold 0 for it.
///
/// A size that OpenGL refuses, an image of another size than the texture's and a 64-bit image throw
/// core::Exception with nothing written. So do, before any OpenGL call, the transfers that OpenGL refuses:
///   - any image to or from a depth or stencil texture: "ERROR: An image does not fit a depth texture!";
///   - a float image to or from an integer texture: "ERROR: A float image does not fit an integer texture!".
///     Integer textures take and give images of every integer depth.
/// The constructors throw "ERROR: OpenGL cannot create a WxH texture of this format!" where OpenGL creates no
/// texture of the given formats, and leave no OpenGL error and no texture. For an image of a pair above, the
/// image constructor throws that or the pair's error. Everything needs the context, the destructor too.
///
/// Creating, filling and reading a texture leave the OpenGL state as they found it: bindings, active unit
/// and pixel-store settings. They keep some of it on the attribute stacks, and so throw core::Exception,
/// before anything changes, when a stack is full.
///
/// What each call leaves in the application's OpenGL context: docs/opengl-context.md.
class TextureGpu {
public:
    /// A texture with undefined content. `dataType` and `format` are as for glTexImage2D.
    TextureGpu(int width, int height, GLenum dataType, GLenum format, GLint internalFormat, GLenum target);
    /// A texture with the size, the formats and the content of an image.
    TextureGpu(const Image& image, GLint internalFormat, GLenum target);
    virtual ~TextureGpu() = default;

    /// A texture of the same size and formats, without the content; the caller owns it.
    virtual TextureGpu* clone() const;

    /// Reads the texture, which the caller has attached to the bound frame buffer and selected for reading.
    virtual void download(Image& image) const;
    /// As download(), for the part of a rectangle that lies in the texture. It goes to the same place in the
    /// image, whose other pixels stay.
    virtual void downloadRegion(Image& image, int x, int y, int width, int height) const;
    virtual void upload(const Image& image);

    GLuint getTexId() const { return mTexture.id(); }
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    GLenum getTexDataType() const { return mDataType; }
    GLenum getTexChanSeq() const { return mFormat; }
    GLenum getTexTargetType() const { return mTarget; }
    /// Unique in the process, unlike the id, which a driver may hand out again once a texture is deleted.
    std::uint64_t serial() const { return mSerial; }

    /// The OpenGL type of an image's channels.
    static GLenum getTexDataTypeByGivenImage(const Image& image);
    /// The OpenGL format of an image's pixels.
    static GLenum getTexChannelSeqByGivenImage(const Image& image);

private:
    void requireFitting(const Image& image) const;

    gl::Texture mTexture;
    int mWidth;
    int mHeight;
    GLenum mDataType;
    GLenum mFormat;
    GLint mInternalFormat;
    GLenum mTarget;
    bool mHasColour = false;  ///< more than one channel besides alpha
    bool mHasDepth = false;   ///< depth or stencil, which take and give no colours
    std::uint64_t mSerial;
};

}  // namespace velnor::core::cvdata
