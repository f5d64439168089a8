#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>

#include <velnor/cvprocess/gpuStdShaders/GlShaderMgr.h>

#include "support/Capture.h"
#include "support/GlTest.h"
#include "support/TempDir.h"

namespace velnor::tests {
namespace {

using cvprocess::GlShaderMgr;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

constexpr const char* kShader = "void main() { gl_FragColor = vec4(1.0); }\n";

struct Shaders : GlTest {
    /// Loads a fragment shader for the program of that name, and returns what that printed.
    std::string load(const std::string& name, bool fromFile, const char* pathOrText, bool succeeds = true) {
        registry.registerProgObj(name, program);
        GLuint shader = 0;
        return outputOf([&] {
            EXPECT_EQ(
                fromFile
                    ? registry.loadAndAttachShaderFromFile(program, GL_FRAGMENT_SHADER, pathOrText, shader)
                    : registry.loadAndAttachShaderFromString(program, GL_FRAGMENT_SHADER, pathOrText, shader),
                succeeds);
        });
    }

    GLint attachedCount() const {
        GLint count = 0;
        glGetProgramiv(program, GL_ATTACHED_SHADERS, &count);
        return count;
    }

    GlShaderMgr registry;
    GLuint program = 0;
};

TEST_F(Shaders, AProgramIsNewOnlyOnce) {
    GLuint again = 0;
    EXPECT_TRUE(registry.registerProgObj("a", program));
    EXPECT_FALSE(registry.registerProgObj("a", again));
    EXPECT_EQ(again, program);
}

TEST_F(Shaders, ALoadedShaderIsAttachedOnceToEveryProgramThatAsks) {
    const TempDir dir;
    EXPECT_EQ(load("file", true, "a.frag", false), "");
    writeFile("a.frag", kShader);
    EXPECT_EQ(load("file", true, "a.frag"), "Attached shader: a.frag\n");
    EXPECT_THAT(load("text", false, kShader), ::testing::MatchesRegex("Attached shader Id: [0-9]+\n"));

    for (const bool fromFile : {true, true, false, false}) {
        EXPECT_EQ(load(fromFile ? "file 2" : "text 2", fromFile, fromFile ? "a.frag" : kShader),
                  "shader already loaded\n");
        EXPECT_EQ(attachedCount(), 1);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR))
            << "an OpenGL error would end the next load";
    }
    EXPECT_EQ(outputOf([&] { EXPECT_TRUE(GlShaderMgr::linkShadersToProgram(program)); }),
              "Shader validation\n");
}

TEST_F(Shaders, AProgramThatDoesNotLinkIsOnlyReported) {
    load("a", false, "void missing(); void main() { missing(); }");
    const auto link = [&] { EXPECT_FALSE(GlShaderMgr::linkShadersToProgram(program)); };
    EXPECT_EQ(errorsOf([&] { EXPECT_THAT(outputOf(link), ::testing::StartsWith("Program InfoLog:\n")); }),
              "ERROR: Linking failed.\n");
}

TEST_F(Shaders, BrokenShadersEndTheProcess) {
    EXPECT_EXIT(load("a", false, "nonsense"), ExitedWithCode(255),
                "ERROR: Unable to compile shader Id: [0-9]+");
    EXPECT_EXIT(load("a", true, "/proc/version"), ExitedWithCode(255),
                HasSubstr("ERROR: Unable to compile /proc/version.\n"));
    EXPECT_EXIT(load("a", true, "."), ExitedWithCode(255),
                HasSubstr("ERROR: Could not load shader file: .\n"));
    GLuint shader = 0;
    EXPECT_EXIT(registry.loadAndAttachShaderFromString(0, GL_FRAGMENT_SHADER, kShader, shader),
                ExitedWithCode(255), HasSubstr("Error: invalid value\n"));
}

TEST_F(Shaders, AFileThatIsNoRegularFileEndsTheProcessWithoutWaitingOrReadingOn) {
    const TempDir dir;
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    for (const char* path : {"fifo", "/dev/zero"}) {
        EXPECT_EXIT(load("a", true, path), ExitedWithCode(255),
                    HasSubstr(std::string("ERROR: Could not load shader file: ") + path + "\n"));
        EXPECT_EXIT(GlShaderMgr::readShaderFile(path), ExitedWithCode(255), HasSubstr(path));
    }
}

TEST_F(Shaders, TheVersionsAreTheDrivers) {
    int major = 0, minor = 0;
    GlShaderMgr::getGlVersion(major, minor);
    EXPECT_EQ(std::pair(major, minor), std::pair(glInteger(GL_MAJOR_VERSION), glInteger(GL_MINOR_VERSION)));
    GlShaderMgr::getGlslVersion(major, minor);
    EXPECT_THAT(reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION)),
                ::testing::StartsWith(std::to_string(major) + "." + std::to_string(minor)));
}

TEST(ShaderConverter, WritesAStringLiteralWithLineComments) {
    const TempDir dir;
    writeFile("a.b.frag", "/* opens\n\"on\"\n */\nx; /* within */ y;\n");
    const std::string expected = R"(
// ####### THIS STRING IS AUTOMATICALLY GENERATED FROM FILE: a.b.frag #######
std::string a_b_frag="\
// / opens\n""\
// \"on\"\n""\
 \n\
\n""\
x; /* within */ y;\n""\
"; // ### END OF SHADER STRING ###
)";
    for (const bool append : {false, false, true}) {
        EXPECT_EQ(GlShaderMgr::convertShaderFileToString("a.b.frag", "out.h", append), 1);
    }
    EXPECT_EQ(readFile("out.h"), expected + expected);

    EXPECT_EQ(errorsOf([] {
                  EXPECT_EQ(GlShaderMgr::convertShaderFileToString("missing", "out.h", false), -1);
                  EXPECT_EQ(GlShaderMgr::convertShaderFileToString("a.b.frag", "no/out.h", false), -1);
              }),
              "Unable to open input fileUnable to open output file");
    EXPECT_EQ(readFile("out.h"), expected + expected);
}

TEST(ShaderConverter, GivesCodeThatCompilesToTheShaderByteForByte) {
    const TempDir dir;
    const std::string text =
        "#define A \\\r\n  \"1\" \\n\t\x01"
        "7\x7f \xc3\xa9\xff\n\n";
    const std::pair<std::string, std::string> fileAndName[] = {
        {"a.frag", "a_frag"},
        {"a.b.frag", "a_b_frag"},
        {"dir/my shader-2.frag", "dir_my_shader_2_frag"},
        {"2d", "shader_2d"},
        {"default", "shader_default"},
        {"not", "shader_not"},
        {"x.frag;int a=std::puts(\"ran\");auto b", "x_frag_int_a_std__puts__ran___auto_b"},
        {"y\nint b=std::puts(\"ran\");\n.frag", "y_int_b_std__puts__ran_____frag"},
    };
    // The program writes each string to a file named after its variable.
    std::string program =
        "#include <fstream>\n#include <string>\n#include \"out.h\"\n"
        "#define WRITE(name) std::ofstream(#name \".txt\", std::ios::binary) << name;\n"
        "int main() {\n";
    for (const auto& [file, name] : fileAndName) {
        writeFile(file, text);
        EXPECT_EQ(GlShaderMgr::convertShaderFileToString(file.c_str(), "out.h", true), 1) << file;
        program.append("WRITE(").append(name).append(")\n");
    }
    writeFile("main.cpp", program + "}\n");
    ASSERT_EQ(std::system(VELNOR_CXX_COMPILER " -std=c++17 -o main main.cpp && ./main >stdout.txt"), 0);
    for (const auto& [file, name] : fileAndName) {
        EXPECT_EQ(readFile(name + ".txt"), text) << name;
    }
    EXPECT_EQ(readFile("stdout.txt"), "");
}

TEST(ShaderConverter, RefusesWhatItCannotConvertAndWritesNothing) {
    const TempDir dir;
    writeFile("a.frag", kShader);
    writeFile("nul.frag", std::string("a\0b\n", 4));
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    std::filesystem::create_symlink("a.frag", "link");
    std::filesystem::create_hard_link("a.frag", "hard");
    const char* const same = "Input and output are the same file";
    const struct {
        const char* in;
        const char* out;
        const char* message;
    } cases[] = {
        {"fifo", "out.h", "Unable to open input file"},
        {"/dev/zero", "out.h", "Unable to open input file"},
        {"nul.frag", "out.h", "Input file holds a NUL byte"},
        {"a.frag", "a.frag", same},
        {"a.frag", "./a.frag", same},
        {"a.frag", "link", same},
        {"link", "a.frag", same},
        {"hard", "a.frag", same},
    };
    for (const auto& refused : cases) {
        for (const bool append : {false, true}) {
            EXPECT_EQ(errorsOf([&] {
                          EXPECT_EQ(GlShaderMgr::convertShaderFileToString(refused.in, refused.out, append),
                                    -1);
                      }),
                      refused.message)
                << refused.in << " to " << refused.out;
        }
    }
    EXPECT_EQ(readFile("a.frag"), kShader);
    EXPECT_FALSE(std::filesystem::exists("out.h"));
}

}  // namespace
}  // namespace velnor::tests
