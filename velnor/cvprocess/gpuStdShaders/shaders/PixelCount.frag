#extension GL_EXT_gpu_shader4 : enable
#extension GL_ARB_texture_rectangle : enable

flat varying uvec4 counter;
varying out uvec4 fragDataOut;

void main() {
    fragDataOut = counter;
}
