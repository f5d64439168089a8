/*
 * Checks what GLScene hands to OpenGL: the projection it derives from the placed targets, the
 * content of its display lists, the samples it counts, and the state and names left after a build.
 * Where the number or colour of primitives matters rather than a picture, primitivesOf() runs the
 * drawing in feedback mode. OpenGL clips there as usual, so the projection has to be set before.
 * Adding a model builds its lists, prepareDisplayLists() builds them again, and the building tests
 * compare textures, bindings and stacks before and after.
 */
#include <boost/make_shared.hpp>
#include <opencv2/imgproc.hpp>

#include <velnor/platform/corebase/ParametricPose.h>
#include <velnor/platform/corebase/Pose2d.h>
#include <velnor/platform/corebase/RigidPose3d.h>

#include "HingedPose.h"
#include "common/Context.h"
#include "support/Capture.h"
#include "support/GlTest.h"
#include "support/Images.h"

namespace velnor::tests {
namespace {

using namespace examples;
using core::cvdata::Pose2d;
using core::cvdata::RigidPose3d;
using modelprojection::GLScene;
using modelprojection::ModelProjectionException;
using ::testing::DoubleNear;
using ::testing::ElementsAre;

/// Two parts, one behind the other. The data are the first part's position and how much farther the second
/// lies.
class StackedPose : public core::cvdata::ParametricPose {
public:
    // Four pose values and two parts; computeTransforms() reads all four.
    StackedPose() : ParametricPose(DataReprType(FAMILY_3D | 0x3e), 4, 2) {}
    StackedPose* clone() const override { return new StackedPose(*this); }
    int initFromPoints(const math::Matrix&, const math::Matrix&, const math::SquareMatrix&,
                       const math::Vector*) override {
        // This pose is only ever set from data, so estimating it from points reports failure.
        return -1;
    }

private:
    void computeTransforms() override {
        for (const int part : {0, 1}) {
            // For the data {0, 0, 10, 20}, part 0 lies at z = 10 and part 1 at z = 10 + 20 = 30.
            mPartTransforms[part] =
                math::Transform::rigid({mData[0], mData[1], mData[2] + part * mData[3]}, {});
        }
    }
    void computeDerivatives() override {}
};

struct Scene : GlTest, Stage {
    Scene() : Stage({{640, 480, 240.0}}) {}

    cv::Matx44d projection() {
        scene.setOpenGlProjection(states, stateModels, cameras[0], 0, links);
        // cv::Matx stores its rows one after another while OpenGL stores columns, hence the
        // transposed query. P(2, 3) below is then row 2, column 3.
        cv::Matx44d matrix;
        glGetDoublev(GL_TRANSPOSE_PROJECTION_MATRIX, matrix.val);
        return matrix;
    }

    std::array<double, 2> nearAndFar() {
        const cv::Matx44d P = projection();
        // Solves the perspective matrix for its planes, with P(2, 2) = -(f + n) / (f - n) and P(2,
        // 3) = -2fn / (f - n). For n = 8.9 and f = 11.1 these are -9.091 and -89.81, and dividing
        // by -10.091 and -8.091 gives the planes back. It does not hold for the parallel
        // projection of planar poses.
        return {P(2, 3) / (P(2, 2) - 1), P(2, 3) / (P(2, 2) + 1)};
    }

    /// The red, in bytes, of every point, line and polygon that `draw` sends through OpenGL.
    static std::vector<int> primitivesOf(const std::function<void()>& draw) {
        // Position x, y, z and four colour components, the layout of GL_3D_COLOR.
        constexpr int kVertexSize = 7;
        std::vector<GLfloat> feedback(100000);
        glFeedbackBuffer(static_cast<GLsizei>(feedback.size()), GL_3D_COLOR, feedback.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        // The length is negative if the buffer was too small; the loop then does not run and the
        // result is empty.
        const int length = glRenderMode(GL_RENDER);
        std::vector<int> reds;
        for (int i = 0; i < length;) {
            const auto token = static_cast<GLenum>(feedback[i++]);
            // A point record has one vertex and a line record two. A polygon record carries its
            // own count in the next value.
            int vertices = token == GL_POINT_TOKEN ? 1 : 2;
            if (token == GL_POLYGON_TOKEN) {
                vertices = static_cast<int>(feedback[i++]);
            }
            // The red of the first vertex follows its three coordinates.
            reds.push_back(cvRound(255 * feedback[i + 3]));
            i += vertices * kVertexSize;
        }
        return reds;
    }
};

TEST_F(Scene, TheDepthRangeJustHoldsTheTargets) {
    models::ObjModel* ball = addModel(sphere(1, 4, 2), RigidPose3d());
    place(ball, {0, 0, 10, 0, 0, 0});
    // Half the image height over the focal length is 240 / 240 = 1, an angle of 45 degrees to
    // either side. Across, the entry is 240 / 320 = 0.75.
    EXPECT_NEAR(projection()(1, 1), 1.0, 1e-6);  // 90 degrees
    EXPECT_NEAR(projection()(0, 0), 0.75, 1e-6);
    // The ball spans depths 9 to 11, and the range adds 0.1 at both ends.
    EXPECT_THAT(nearAndFar(), ElementsAre(DoubleNear(8.9, 1e-4), DoubleNear(11.1, 1e-4)));

    place(ball, {0, 0, 0.5, 0, 0, 0});  // reaches behind the camera
    // The second ball would put the near plane at -0.6, which a perspective cannot have. It is
    // held at a thousandth of the far plane instead, and the first ball still sets that one to
    // 11.1.
    EXPECT_THAT(nearAndFar(), ElementsAre(DoubleNear(0.0111, 1e-6), DoubleNear(11.1, 1e-2)));

    removeTargets();
    // Without targets there is no depth to derive a range from, yet the matrix must hold no
    // infinity or NaN.
    EXPECT_TRUE(cv::checkRange(projection()));
    place(addModel(withPart(sphere(1, 4, 2), sphere(1, 4, 2), {}), StackedPose()), {0, 0, 10, 20});
    // Both parts count: the second ball lies at 30 and ends at 31, plus 0.1.
    EXPECT_THAT(nearAndFar(), ElementsAre(DoubleNear(8.9, 1e-4), DoubleNear(31.1, 1e-4)));

    removeTargets();
    place(addModel(withPart(sheet(2, 2), sheet(6, 8), {}), Pose2d(2)), {0, 0, 0, 0, 0});
    // A planar pose gets a parallel projection that maps half the image size to 1. Its depth range
    // is half the diagonal of the larger sheet, 5 for 6 by 8, plus 0.1.
    EXPECT_LT(cv::norm(projection() - cv::Matx44d::diag({1 / 320.0, 1 / 240.0, -1 / 5.1, 1})), 1e-7);
}

TEST_F(Scene, ListsHoldTheItemsOfTheirPart) {
    models::ObjModel* model = addModel(withPart(cube(2), sheet(2, 2), {}), HingedPose());
    const auto state = place(model, {0, 0, 10, 0});
    // Loads the projection that the feedback drawings below are clipped against.
    projection();
    const auto drawn = [&](GLScene::RENDER_MODE mode, int link) {
        return primitivesOf([&] { scene.renderSingleObject(state.get(), model, mode, 0, 0, link); });
    };
    EXPECT_EQ(drawn(GLScene::RENDER_POINTS, 1).size(), 4u);
    EXPECT_EQ(drawn(GLScene::RENDER_EDGES, 0).size(), 12u);
    // Matching a size above zero as well matters, because Each() also accepts an empty list.
    EXPECT_THAT(drawn(GLScene::RENDER_FACE_CODES, 1),
                ::testing::AllOf(::testing::SizeIs(::testing::Gt(0)), ::testing::Each(6)));

    const auto& shape = *model->mShapeAppearance;
    double colour[] = {51, 0, 0};
    unsigned int name = 0;
    // Every edge gets a pointer to the same colour, given in bytes. The call receives the edges of
    // both parts, but the list must hold just the four of part 1.
    scene.prepareEdgeList(shape.mEdges, 1, name, std::vector<double*>(shape.mEdges.size(), colour));
    const core::gl::DisplayList list(name);
    EXPECT_THAT(primitivesOf([&] { glCallList(list.id()); }), ElementsAre(51, 51, 51, 51));
}

TEST_F(Scene, EachQueryCountsAllSelectedPartsOfItsTarget) {
    models::ObjModel* model = addModel(withPart(sheet(10, 10), sheet(4, 6), {50, 0, 0}), Pose2d(2));
    models::TargetList targets;
    model->addNewTargets(2, targets);
    for (const auto& target : targets) {
        warp.warpUpdate(target->mCurrentStates, -1);
    }
    modelprojection::GLRenderer renderer(&warp, &scene);
    // The samples are counted in this off-screen buffer, so the binding has to last until the
    // queries have been read.
    renderer.setupFBO();  // leaves its frame buffer bound

    // The first target is counted whole, 10 * 10 + 4 * 6 = 124 samples, the second just by its
    // part 1, 24 samples. A planar pose shows one unit as one pixel.
    links = {-1, 1};
    const core::gl::Query owned[] = {core::gl::Query::create(), core::gl::Query::create()};
    GLuint queries[] = {owned[0].id(), owned[1].id()};
    scene.setOpenGlProjection(targets, 0, cameras[0], 0, links);
    scene.renderScene(targets, 0, GLScene::RENDER_FACES, 0, links, queries);
    GLuint samples[2] = {};
    for (const int k : {0, 1}) {
        // Asking for the result waits until the drawing has finished.
        glGetQueryObjectuiv(queries[k], GL_QUERY_RESULT, &samples[k]);
    }
    EXPECT_THAT(samples, ElementsAre(124, 24));
    EXPECT_EQ(glInteger(GL_CURRENT_FOG_COORD), 1);
}

TEST_F(Scene, ShapesThatShareAnIdAndRebuildsLeaveNoNamesBehind) {
    const int empty = countGlNames();
    // Both models have the id 2, so they compete for one set of lists. The second build must also
    // free the names of the first, or the count would grow.
    const auto first = makeModel(2, painted(cube(1), colourChart()), RigidPose3d());
    const auto second = makeModel(2, painted(sheet(1, 1), colourChart()), RigidPose3d());
    for (int build = 0; build < 2; ++build) {
        scene.prepareDisplayLists({first.get(), second.get()});
        EXPECT_EQ(countGlNames(), empty + 8);  // seven lists and a texture
    }
    // The lists are the last model's: the sheet's two triangles, not the cube's twelve.
    const auto state = posedState(*first, warp, {0, 0, 10, 0, 0, 0});
    std::vector<int> allLinks{-1};
    scene.setOpenGlProjection({state}, {first.get()}, cameras[0], 0, allLinks);
    EXPECT_EQ(primitivesOf([&] {
                  scene.renderSingleObject(state.get(), first.get(), GLScene::RENDER_FACES, 0, 0, 0);
              }).size(),
              2u);
    scene.deleteDisplayLists();
    EXPECT_EQ(countGlNames(), empty);
}

TEST_F(Scene, BuildingTexturedListsLeavesTheApplicationsTexturesAsItFoundThem) {
    const auto model = makeModel(0, painted(cube(1), colourChart()), RigidPose3d());
    const core::gl::Texture own[] = {core::gl::Texture::create(), core::gl::Texture::create()};
    const auto forEachUnit = [](const std::function<void(int)>& visit) {
        for (const int unit : {0, 1}) {
            glActiveTexture(GL_TEXTURE0 + unit);
            visit(unit);
        }
    };
    // Texture bindings and environments belong to a unit, and a build works on whichever is
    // active, so it is tried with either one.
    for (const int activeUnit : {0, 1}) {
        forEachUnit([&](int unit) {
            glBindTexture(GL_TEXTURE_2D, own[unit].id());
            // GL_REPLACE differs from OpenGL's initial GL_MODULATE, so a build that merely reset
            // the environment would be noticed.
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        });
        glActiveTexture(GL_TEXTURE0 + activeUnit);
        scene.prepareDisplayLists({model.get()});

        // Has to be checked before the units are visited, since forEachUnit() changes the active
        // one.
        EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0 + activeUnit);
        forEachUnit([&](int unit) {
            EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(own[unit].id())) << unit;
            GLint environment = 0;
            glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &environment);
            EXPECT_EQ(environment, GL_REPLACE) << unit;
            glBindTexture(GL_TEXTURE_2D, 0);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        });
        glActiveTexture(GL_TEXTURE0);
    }
    scene.deleteDisplayLists();
}

/// What building the lists must give back of the application's unpacking and pixel transfer, and the depths
/// of its attribute stacks.
std::vector<double> unpackingAndStacks() {
    // Doubles hold the integers and flags exactly, so the lists can be compared for equality.
    std::vector<double> values;
    for (const GLenum name :
         {GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SWAP_BYTES,
          GL_UNPACK_ALIGNMENT, GL_PIXEL_UNPACK_BUFFER_BINDING, GL_RED_SCALE, GL_GREEN_BIAS, GL_MAP_COLOR,
          GL_ATTRIB_STACK_DEPTH, GL_CLIENT_ATTRIB_STACK_DEPTH}) {
        double value = 0.0;
        glGetDoublev(name, &value);
        values.push_back(value);
    }
    return values;
}

/// Pushes onto an attribute stack until it is full.
void fillStack(GLenum depth, GLenum maximum, const std::function<void()>& push) {
    // Stops at the limit, because one more push would raise GL_STACK_OVERFLOW and spoil the error
    // check after the build.
    for (GLint level = glInteger(depth); level < glInteger(maximum); ++level) {
        push();
    }
}

void emptyStack(GLenum depth, const std::function<void()>& pop) {
    while (glInteger(depth) > 0) {
        pop();
    }
}

// The application may build its scene with full attribute stacks and with unpacking of its own; neither may
// change the textures or be changed.
TEST_F(Scene, ListsBuildTheSameOnFullStacksAndWithTheApplicationsUnpackingWhichStaysAsItWas) {
    // Rows of 21 bytes, which any alignment but 1 would pad.
    Mesh::Material noise = plainColour(1.0, 1.0, 1.0);
    noise.texture = boost::make_shared<RandomImage>(7, 5, Image::BGR);
    cv::Mat bottomRowFirst;  // red first, as the texture is read
    cv::flip(noise.texture->mat(), bottomRowFirst, 0);
    cv::cvtColor(bottomRowFirst, bottomRowFirst, cv::COLOR_BGR2RGB);
    models::ObjModel* model = addModel(painted(cube(3), noise), RigidPose3d());
    place(model, {0.3, -0.2, 6, 25, 35, 8});
    modelprojection::GLRenderer renderer(&warp, &scene);
    const auto drawings = [&] {
        std::vector<cv::Mat> pictures;
        for (const auto mode :
             {modelprojection::GLRenderer::DRAW_TEXTURED, modelprojection::GLRenderer::DRAW_FACES_LIT}) {
            Image picture(640, 480, Image::BGR, Image::DEPTH_8U);
            renderer.drawObjectsIntoImage(states, stateModels, 0, links, picture, mode,
                                          modelprojection::GLRenderer::HIDDEN_SHOWN, nullptr, false);
            pictures.push_back(picture.mat().clone());
        }
        return pictures;
    };
    const std::vector<cv::Mat> onEmptyStacks = drawings();  // addModel() built the lists
    // Channels that are not black; the cube covers some 25,000 pixels.
    ASSERT_GT(cv::countNonZero(onEmptyStacks[0].reshape(1)), 30000);
    const auto texels = [&] {
        // Looked up on each call, because a rebuild may give the texture another name.
        const GLuint name = model->mShapeAppearance->mTextures.begin()->second->mTexName;
        return texelsOf(GL_TEXTURE_2D, name, bottomRowFirst.size(), CV_8UC3);
    };
    ASSERT_EQ(maxDifference(texels(), bottomRowFirst), 0);

    GLuint unpackBuffer = 0;
    glGenBuffers(1, &unpackBuffer);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, unpackBuffer);
    // While an unpack buffer is bound, OpenGL takes a pixel pointer as an offset into it. The
    // upload needs 7 * 5 * 3 = 105 bytes.
    glBufferData(GL_PIXEL_UNPACK_BUFFER, 4096, nullptr, GL_STATIC_DRAW);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    struct Setting {
        const char* name;
        std::function<void()> set, undo;
    };
    const Setting settings[] = {
        {"a full attribute stack",
         [] {
             fillStack(GL_ATTRIB_STACK_DEPTH, GL_MAX_ATTRIB_STACK_DEPTH,
                       [] { glPushAttrib(GL_CURRENT_BIT); });
         },
         [] { emptyStack(GL_ATTRIB_STACK_DEPTH, glPopAttrib); }},
        {"a full client attribute stack",
         [] {
             fillStack(GL_CLIENT_ATTRIB_STACK_DEPTH, GL_MAX_CLIENT_ATTRIB_STACK_DEPTH,
                       [] { glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT); });
         },
         [] { emptyStack(GL_CLIENT_ATTRIB_STACK_DEPTH, glPopClientAttrib); }},
        {"rows of its own",
         [] {
             glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
             glPixelStorei(GL_UNPACK_ROW_LENGTH, 11);
             glPixelStorei(GL_UNPACK_SKIP_PIXELS, 3);
             glPixelStorei(GL_UNPACK_SKIP_ROWS, 2);
             glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_TRUE);
         },
         [] {
             glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
             for (const GLenum setting :
                  {GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SWAP_BYTES}) {
                 glPixelStorei(setting, 0);
             }
         }},
        {"a pixel transfer of its own",  // with the initial maps, which map every colour to black
         [] {
             // These act on uploads as well: a red of 200 would reach the texture as 100, and then
             // go through the maps.
             glPixelTransferf(GL_RED_SCALE, 0.5f);
             glPixelTransferf(GL_GREEN_BIAS, 0.25f);
             glPixelTransferi(GL_MAP_COLOR, GL_TRUE);
         },
         [] {
             glPixelTransferf(GL_RED_SCALE, 1.0f);
             glPixelTransferf(GL_GREEN_BIAS, 0.0f);
             glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
         }},
        {"an unpack buffer bound", [&] { glBindBuffer(GL_PIXEL_UNPACK_BUFFER, unpackBuffer); },
         [] { glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0); }}};

    const std::size_t count = std::size(settings);
    // The last round, where `chosen` equals `count`, applies all settings at once.
    for (std::size_t chosen = 0; chosen <= count; ++chosen) {  // each alone, then all together
        const auto each = [&](const std::function<void(const Setting&)>& visit, bool reversed = false) {
            for (std::size_t k = 0; k < count; ++k) {
                const std::size_t i = reversed ? count - 1 - k : k;
                if (chosen == count || chosen == i) {
                    visit(settings[i]);
                }
            }
        };
        SCOPED_TRACE(chosen == count ? "all together" : settings[chosen].name);
        each([](const Setting& setting) { setting.set(); });
        // Read after the settings are made and compared before they are undone, so it is the
        // application's own values that the build has to preserve, not the defaults.
        const std::vector<double> before = unpackingAndStacks();
        bool built = false;
        EXPECT_NO_THROW({
            scene.prepareDisplayLists(models);
            built = true;
        });
        // Pushing onto a full stack raises an error here instead of an exception, so it has to be
        // asked for.
        EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
        EXPECT_EQ(unpackingAndStacks(), before);
        // Undone in reverse, so that popping the client stack, which restores the unpacking saved
        // in it, comes after the later settings are taken back.
        each([](const Setting& setting) { setting.undo(); }, true);
        // The settings are undone even after a failed build, but there may be no lists to draw
        // then.
        if (!built) {
            continue;
        }
        EXPECT_EQ(maxDifference(texels(), bottomRowFirst), 0);
        const std::vector<cv::Mat> pictures = drawings();
        for (std::size_t k = 0; k < pictures.size(); ++k) {
            EXPECT_EQ(maxDifference(pictures[k], onEmptyStacks[k]), 0) << "drawing " << k;
        }
    }
    glDeleteBuffers(1, &unpackBuffer);
}

TEST_F(Scene, ListsThatDoNotFitThrow) {
    const auto render = [&] {
        scene.renderScene(states, stateModels, GLScene::RENDER_FACES, 0, links, nullptr);
    };
    place(addModel(cube(1), RigidPose3d()), {0, 0, 10, 0, 0, 0});
    place(addModel(cube(1), Pose2d()), {0, 0, 0, 0, 0});
    EXPECT_THROW_MESSAGE(projection(), ModelProjectionException,
                         "ERROR: targets are of different pose classes!");
    // This cube has a single part, number 0, so a link to part 1 asks for a list that does not
    // exist.
    links[1] = 1;
    EXPECT_THROW(render(), ModelProjectionException);

    states.pop_back();
    const std::string message = "ERROR: state and object model vectors have different size!";
    EXPECT_THROW_MESSAGE(projection(), ModelProjectionException, message);
    EXPECT_THROW_MESSAGE(render(), ModelProjectionException, message);

    // Makes the two vectors equally long again, so that the missing lists are left as the reason
    // to throw.
    stateModels.pop_back();
    scene.deleteDisplayLists();
    EXPECT_THROW(render(), ModelProjectionException);
}

TEST_F(Scene, ByDefaultInitOpensAContextAndBuildsTheLists) {
    const auto useOwnContext = [&] {
        place(addModel(cube(1), RigidPose3d()), {0, 0, 10, 0, 0, 0});
        GLScene own(models, nullptr);
        // The death test matches what the child process writes to standard error, so the captured
        // output is passed on there.
        std::cerr << outputOf([&] { own.init(); });
        own.requireDrawable(states, stateModels, links);
        // Ends the child at once with code 0, without running destructors. An exception from
        // init() or requireDrawable() would not get here and so would fail the test.
        std::_Exit(0);
    };
    EXPECT_EXIT(
        useOwnContext(), ::testing::ExitedWithCode(0),
        "GPU Vendor: .*\nGL_ARB_texture_rectangle : present\nReady for OpenGL 2.x programmable shaders.\n");
}

}  // namespace
}  // namespace velnor::tests
