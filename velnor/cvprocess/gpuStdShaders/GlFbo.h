#pragma once

#include <iosfwd>

#include <velnor/platform/corebase/gl/GlTypes.h>

namespace velnor::cvprocess {

/// One OpenGL frame-buffer object. Everything needs the context, the destructor too, and no more of it than
/// GL_EXT_framebuffer_object.
///
/// Only bind(), disable() and Binding change which frame buffer is bound, for drawing and for reading alike;
/// attaching and asking leave both bindings as they found them. Nothing throws.
class GlFbo {
public:
    /// Binds an object for a scope, and the window's frame buffer when the scope ends.
    class Binding {
    public:
        explicit Binding(GlFbo& fbo) { fbo.bind(); }
        Binding(const Binding&) = delete;
        Binding& operator=(const Binding&) = delete;
        ~Binding() { disable(); }
    };

    GlFbo();
    GlFbo(const GlFbo&) = delete;
    GlFbo& operator=(const GlFbo&) = delete;
    virtual ~GlFbo();

    void bind();
    /// Binds the window's frame buffer.
    static void disable();

    /// Attaches one level, and of a 3-D texture one slice; id 0 detaches. With assertions on, an attachment
    /// identical to the present one is skipped with a warning.
    virtual void attachTexture(GLenum texTarget, GLuint texId, GLenum attachment, int mipLevel, int zSlice);
    /// A null `attachment` means the colour attachments from 0 up; null `mipLevel` and `zSlice` mean zeros.
    virtual void attachTextures(int numTextures, GLenum* texTarget, GLuint* texId, GLenum* attachment,
                                int* mipLevel, int* zSlice);
    /// Id 0 detaches. Warns as attachTexture() does.
    virtual void attachRenderBuffer(GLuint buffId, GLenum attachment);
    /// A null `attachment` means the colour attachments from 0 up.
    virtual void attachRenderBuffers(int numBuffers, GLuint* buffId, GLenum* attachment);

    void unattach(GLenum attachment);
    /// Detaches all colour attachments, but neither depth nor stencil.
    void unattachAll();

    /// Whether the object is complete; if it is not, the reason goes to `ostr`.
    bool isValid(std::ostream& ostr);

    /// @name What is attached
    /// The type is GL_TEXTURE, GL_RENDERBUFFER_EXT or GL_NONE. What does not apply is 0.
    /// @{
    GLint getAttachedType(GLenum attachment);
    GLint getAttachedId(GLenum attachment);
    GLint getAttachedMipLevel(GLenum attachment);
    GLint getAttachedCubeFace(GLenum attachment);
    GLint getAttachedZSlice(GLenum attachment);
    /// @}

    static GLint getMaxColorAttachments();

    /// Prints and clears all pending OpenGL errors, with the checkpoint's name unless that is null.
    /// @return whether there were any
    static bool checkGlErrors(const char* where);

protected:
    static GLuint _generateFboId();
    /// Binds this object until the matching _guardedUnbind(). Pairs may nest.
    void _guardedBind();
    void _guardedUnbind();
    static void _framebufferTextureND(GLenum attachment, GLenum texTarget, GLuint texId, int mipLevel,
                                      int zSlice);

private:
    class Guard;

    GLint query(GLenum attachment, GLenum parameter);
    GLint queryTexture(GLenum attachment, GLenum parameter);
    bool holds(GLenum attachment, GLint type, GLuint id);
    bool holdsTexture(GLenum attachment, GLenum texTarget, GLuint texId, int mipLevel, int zSlice);
    /// Whether the outermost guarded operation found this object bound for drawing and for reading.
    bool isBoundAtStart() const;

    GLuint mFboId;
    GLuint mSavedFboId = 0;      ///< what was bound for drawing when the outermost guarded operation began
    GLuint mSavedReadFboId = 0;  ///< and what was bound for reading
    int mGuardDepth = 0;
};

}  // namespace velnor::cvprocess
