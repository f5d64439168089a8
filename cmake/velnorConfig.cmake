include(CMakeFindDependencyMacro)

# What the public headers include. OpenGL is not among it: an application that calls OpenGL finds it itself.
find_dependency(Boost 1.74)
find_dependency(OpenCV 4)

include(${CMAKE_CURRENT_LIST_DIR}/velnorTargets.cmake)
