#pragma once

#include <utility>

#include <velnor/platform/corebase/gl/GlTypes.h>

namespace velnor::core::gl {

enum class Kind { TEXTURE, RENDER_BUFFER, DISPLAY_LIST, QUERY };

GLuint createName(Kind kind);
void deleteName(Kind kind, GLuint name);

/// The one owner of an OpenGL name. The name's context must be current when the handle lets go of it.
template <Kind kind>
class Handle {
public:
    /// Owns nothing; id() is 0.
    Handle() = default;
    /// Takes over a name.
    explicit Handle(GLuint name) : mName(name) {}
    static Handle create() { return Handle(createName(kind)); }

    Handle(Handle&& other) noexcept : mName(other.release()) {}
    Handle& operator=(Handle&& other) noexcept {
        Handle taken(std::move(other));
        std::swap(mName, taken.mName);
        return *this;
    }
    ~Handle() {
        if (mName != 0) {
            deleteName(kind, mName);
        }
    }

    GLuint id() const { return mName; }
    /// Hands the name to the caller.
    GLuint release() { return std::exchange(mName, 0); }

private:
    GLuint mName = 0;
};

using Texture = Handle<Kind::TEXTURE>;
using RenderBuffer = Handle<Kind::RENDER_BUFFER>;
using DisplayList = Handle<Kind::DISPLAY_LIST>;
using Query = Handle<Kind::QUERY>;

}  // namespace velnor::core::gl
