#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <opencv2/imgproc.hpp>

#include <velnor/core/Exception.h>
#include <velnor/platform/corebase/TextureGpu.h>
#include <velnor/platform/corebase/gl/GlState.h>

namespace velnor::core::cvdata {

namespace {

/// Whether a format is one of OpenGL's integer ones: those of GL_EXT_texture_integer and GL_ARB_texture_rg,
/// and GL_RGB10_A2UI.
bool isInteger(GLint internalFormat) {
    return (internalFormat >= GL_RGBA32UI_EXT && internalFormat <= GL_LUMINANCE_ALPHA8I_EXT) ||
           (internalFormat >= GL_R8I && internalFormat <= GL_RG32UI) || internalFormat == GL_RGB10_A2UI;
}

/// Integer textures are transferred in formats of their own.
GLenum transferFormat(GLenum format, GLint internalFormat) {
    if (!isInteger(internalFormat)) {
        return format;
    }
    switch (format) {
        case GL_RED:
            return GL_RED_INTEGER_EXT;
        case GL_LUMINANCE:
            return GL_LUMINANCE_INTEGER_EXT;
        case GL_RGB:
            return GL_RGB_INTEGER_EXT;
        case GL_BGR:
            return GL_BGR_INTEGER_EXT;
        case GL_RGBA:
            return GL_RGBA_INTEGER_EXT;
        case GL_BGRA:
            return GL_BGRA_INTEGER_EXT;
        default:
            return format;
    }
}

/// Writes the luminance of `colour` into `grey`, which has its size and depth.
void toGrey(const cv::Mat& colour, GLenum format, cv::Mat grey) {
    const int code = format == GL_BGR || format == GL_BGRA ? cv::COLOR_BGR2GRAY : cv::COLOR_RGB2GRAY;
    if (colour.depth() == CV_8U || colour.depth() == CV_16U || colour.depth() == CV_32F) {
        cv::cvtColor(colour, grey, code);
    } else {  // OpenCV converts no signed integers
        cv::Mat real;
        colour.convertTo(real, CV_32F);
        cv::cvtColor(real, real, code);
        // In floats the largest 32-bit integers round up to 2^31, which would convert to the smallest.
        real.convertTo(real, CV_64F);
        real = cv::min(real, std::numeric_limits<int>::max());
        real.convertTo(grey, grey.type());
    }
}

/// Whether a pixel type is one of signed integers.
bool isSigned(GLenum type) {
    return type == GL_BYTE || type == GL_SHORT || type == GL_INT;
}

/// Writes normalised values into signed integers, as OpenGL's packing defines it: clamped to -1..1 and
/// scaled by the largest integer of their depth.
void toSignedIntegers(const cv::Mat& floats, cv::Mat integers) {
    const double largest = std::ldexp(1.0, static_cast<int>(integers.elemSize1()) * 8 - 1) - 1.0;
    cv::Mat real;
    floats.convertTo(real, CV_64F);
    real = cv::max(cv::min(real, 1.0), -1.0);
    real.convertTo(integers, integers.type(), largest);
}

/// Calls `transfer(firstRow, rows, data)` until all of `pixels` is covered, with the pixel-store state
/// describing their memory. That is one call unless the rows are padded in a way that OpenGL cannot express.
template <typename Transfer>
void transferRows(const cv::Mat& pixels, Transfer transfer) {
    const gl::PixelStoreGuard pixelStore;
    const std::size_t step = pixels.step;
    const std::size_t alignment = std::min<std::size_t>(step & -step, 8);
    if (step % pixels.elemSize() >= alignment) {
        for (int row = 0; row < pixels.rows; ++row) {
            transfer(row, 1, pixels.data + row * step);
        }
        return;
    }
    for (const GLenum setting : {GL_PACK_ROW_LENGTH, GL_UNPACK_ROW_LENGTH}) {
        glPixelStorei(setting, static_cast<GLint>(step / pixels.elemSize()));
    }
    for (const GLenum setting : {GL_PACK_ALIGNMENT, GL_UNPACK_ALIGNMENT}) {
        glPixelStorei(setting, static_cast<GLint>(alignment));
    }
    transfer(0, pixels.rows, pixels.data);
}

cv::Range clippedRange(int start, int length, int limit) {
    const auto clip = [&](long long position) {
        return static_cast<int>(std::clamp<long long>(position, 0, limit));
    };
    return {clip(start), clip(static_cast<long long>(start) + std::max(length, 0))};
}

std::string sizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

std::uint64_t nextSerial() {
    static std::uint64_t last = 0;
    return ++last;
}

}  // namespace

TextureGpu::TextureGpu(int width, int height, GLenum dataType, GLenum format, GLint internalFormat,
                       GLenum target)
    : mTexture(gl::Texture::create()),
      mWidth(width),
      mHeight(height),
      mDataType(dataType),
      mFormat(transferFormat(format, internalFormat)),
      mInternalFormat(internalFormat),
      mTarget(target),
      mSerial(nextSerial()) {
    const gl::AttribGuard binding(GL_TEXTURE_BIT);
    const gl::PixelStoreGuard pixelStore;
    glBindTexture(mTarget, getTexId());
    glTexParameteri(mTarget, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(mTarget, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(mTarget, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(mTarget, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(mTarget, 0, mInternalFormat, mWidth, mHeight, 0, mFormat, mDataType, nullptr);

    const auto property = [&](GLenum name) {
        GLint value = 0;
        glGetTexLevelParameteriv(mTarget, 0, name, &value);
        return value;
    };
    if (property(GL_TEXTURE_WIDTH) <= 0 || property(GL_TEXTURE_HEIGHT) <= 0) {
        glGetError();  // the refusal, which the exception reports
        throw Exception("ERROR: OpenGL cannot create a " + sizeText(width, height) +
                        " texture of this format!");
    }
    mHasColour = property(GL_TEXTURE_GREEN_SIZE) > 0;
    mHasDepth = property(GL_TEXTURE_DEPTH_SIZE) > 0 || property(GL_TEXTURE_STENCIL_SIZE) > 0;
}

TextureGpu::TextureGpu(const Image& image, GLint internalFormat, GLenum target)
    : TextureGpu(image.width(), image.height(), getTexDataTypeByGivenImage(image),
                 getTexChannelSeqByGivenImage(image), internalFormat, target) {
    TextureGpu::upload(image);
}

TextureGpu* TextureGpu::clone() const {
    return new TextureGpu(mWidth, mHeight, mDataType, mFormat, mInternalFormat, mTarget);
}

void TextureGpu::download(Image& image) const {
    downloadRegion(image, 0, 0, mWidth, mHeight);
}

void TextureGpu::downloadRegion(Image& image, int x, int y, int width, int height) const {
    requireFitting(image);
    const GLenum type = getTexDataTypeByGivenImage(image);
    const cv::Range columns = clippedRange(x, width, mWidth);
    const cv::Range rows = clippedRange(y, height, mHeight);
    if (columns.empty() || rows.empty()) {
        return;
    }
    const auto readAs = [&](const cv::Mat& pixels, GLenum format, GLenum pixelType) {
        transferRows(pixels, [&](int firstRow, int count, void* data) {
            glReadPixels(columns.start, rows.start + firstRow, pixels.cols, count,
                         transferFormat(format, mInternalFormat), pixelType, data);
        });
    };
    const auto read = [&](const cv::Mat& pixels, GLenum format) {
        if (!isSigned(type) || isInteger(mInternalFormat)) {
            readAs(pixels, format, type);
            return;
        }
        // Mesa clamps texels to 0..1 for signed types, and packs a float texel of 1 as the smallest GL_INT
        // instead of the largest, so signed pixels of a texture that is not integer are read as floats and
        // scaled here.
        const cv::Mat floats(pixels.size(), CV_MAKETYPE(CV_32F, pixels.channels()));
        readAs(floats, format, GL_FLOAT);
        toSignedIntegers(floats, pixels);
    };

    // GL_LUMINANCE is never read: it is the clamped sum of the channels, and slow.
    const cv::Mat region = image.mat()(rows, columns);
    const bool wantsColour = region.channels() > 1;
    if (wantsColour && mHasColour) {
        read(region, getTexChannelSeqByGivenImage(image));
    } else if (mHasColour) {
        const cv::Mat colour(region.size(), CV_MAKETYPE(region.depth(), 4));
        read(colour, GL_RGBA);
        toGrey(colour, GL_RGBA, region);
    } else if (wantsColour) {
        read(region, region.channels() == 3 ? GL_RGB : GL_RGBA);
        cv::mixChannels(region, region, {0, 1, 0, 2});
    } else {
        read(region, GL_RED);
    }
}

void TextureGpu::upload(const Image& image) {
    requireFitting(image);
    const GLenum type = getTexDataTypeByGivenImage(image);
    GLenum format = getTexChannelSeqByGivenImage(image);
    cv::Mat pixels = image.mat();
    if (pixels.channels() > 1 && !mHasColour) {  // OpenGL would keep the red alone
        const cv::Mat grey(pixels.size(), pixels.depth());
        toGrey(pixels, format, grey);
        pixels = grey;
        format = GL_LUMINANCE;
    }

    const gl::AttribGuard binding(GL_TEXTURE_BIT);
    glBindTexture(mTarget, getTexId());
    transferRows(pixels, [&](int firstRow, int count, const void* data) {
        glTexSubImage2D(mTarget, 0, 0, firstRow, mWidth, count, transferFormat(format, mInternalFormat), type,
                        data);
    });
}

GLenum TextureGpu::getTexDataTypeByGivenImage(const Image& image) {
    switch (image.bitsPerChannel()) {
        case Image::DEPTH_8U:
            return GL_UNSIGNED_BYTE;
        case Image::DEPTH_8S:
            return GL_BYTE;
        case Image::DEPTH_16U:
            return GL_UNSIGNED_SHORT;
        case Image::DEPTH_16S:
            return GL_SHORT;
        case Image::DEPTH_32S:
            return GL_INT;
        case Image::DEPTH_32F:
            return GL_FLOAT;
        default:
            throw Exception("ERROR: OpenGL has no pixel type for an image of this depth!");
    }
}

GLenum TextureGpu::getTexChannelSeqByGivenImage(const Image& image) {
    switch (image.channels()) {
        case Image::GREYSCALE:
            return GL_LUMINANCE;
        case Image::BGR:
            return GL_BGR;
        case Image::RGBA:
            return GL_RGBA;
        case Image::BGRA:
            return GL_BGRA;
        default:
            return GL_RGB;
    }
}

void TextureGpu::requireFitting(const Image& image) const {
    if (image.width() != mWidth || image.height() != mHeight) {
        throw Exception("ERROR: A " + sizeText(image.width(), image.height()) + " image does not fit a " +
                        sizeText(mWidth, mHeight) + " texture!");
    }
    if (image.mat().channels() != image.nofChannels()) {
        throw Exception("ERROR: The image's layout was changed without a new buffer!");
    }
    // OpenGL moves no colours to or from depth and stencil, and no floats to or from integers.
    if (mHasDepth) {
        throw Exception("ERROR: An image does not fit a depth texture!");
    }
    if (isInteger(mInternalFormat) && image.bitsPerChannel() == Image::DEPTH_32F) {
        throw Exception("ERROR: A float image does not fit an integer texture!");
    }
}

}  // namespace velnor::core::cvdata
