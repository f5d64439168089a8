#pragma once

#include <functional>

namespace velnor::core::gl {

/// Runs `call`, a call of the libraries, and gives the application back all that any call of the libraries
/// may leave set in the current context, as docs/opengl-context.md lists it, the current colour among it.
/// An application that sets its OpenGL state once and draws with it every frame calls the libraries through
/// this, for example
///
///     keepingApplicationState([&] { renderer.drawObjectsIntoImage(states, models, 0, links, image, ...); });
///
/// It gives the state back also when `call` throws, and then throws on. It cannot give back the window's
/// back buffer, into which some calls draw, the size and visibility of the window that DebugUInt2Float's
/// screen mode changes, nor the context that GLScene::init() replaces when it creates one.
///
/// It takes one level of the attribute stack, and needs no more of the context than the libraries'
/// start-up check. A call inside it needs the levels that it always needs (two of the attribute stack for a
/// draw, one of the client attribute stack), so three levels of the attribute stack must be free.
/// @throws core::Exception "ERROR: the OpenGL attribute stack is full, so the application's state cannot be
///   kept!" before anything changes and before `call` runs, when the attribute stack has no free level
/// @throws whatever `call` throws, after the state is given back
void keepingApplicationState(const std::function<void()>& call);

}  // namespace velnor::core::gl
