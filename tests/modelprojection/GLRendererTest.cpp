/*
 * Draws posed models through GLRenderer into an image, a texture or the window and compares the
 * pixels with values computed separately: projected polygons, a lighting formula, blended texels
 * or a known photograph. Every test gets a fresh fixture, and its renderer works on the models,
 * states, links and cameras held there, so placing a target is enough for the next draw to show
 * it. draw() is the common path and returns a copy in red, green, blue order. The later tests look
 * at the OpenGL state that a draw leaves behind: colour, material, texture and render buffer.
 */
#include <opencv2/imgproc.hpp>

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
using core::cvdata::TextureGpu;
using modelprojection::GLRenderer;
using modelprojection::ModelProjectionException;
using Rgb = cv::Vec3b;
using Picture = cv::Mat_<Rgb>;

// The size of camera 0 and of the image that draw() hands over. The two must agree, because the
// renderer throws on an image of another size. The expected positions below also count from the
// image centre at (100, 75).
constexpr int kWidth = 200;
constexpr int kHeight = 150;
const Rgb kBlack(0, 0, 0), kWhite(255, 255, 255);

// The bases are built in the order GlTest, Stage, and the member `renderer` after both.
// Destruction runs the other way round, so the renderer is gone before the scene and the warp
// whose addresses it was given.
struct Renderer : GlTest, Stage {
    // The third number of a camera is its focal length in pixels. At a depth of 300, camera 0
    // therefore shows one model unit as one pixel, which is why many sheets below stand at that
    // depth.
    Renderer() : Stage({{kWidth, kHeight, 300.0}, {123, 97, 150.0}}) {
        cameras[1].setSensorPosition(math::Transform::rigid({-90, 10, 30}, {0, 12, 20}));
    }

    Picture draw(GLRenderer::DrawMode mode, GLRenderer::HiddenMode hidden = GLRenderer::HIDDEN_SHOWN,
                 TextureGpu* background = nullptr, bool roiOnly = false) {
        // The image starts at 7 in every channel, so a pixel that the renderer does not write can
        // be told from its black background. The region test relies on this value.
        FilledImage image(kWidth, kHeight, Image::RGB, cv::Scalar::all(7));
        renderer.drawObjectsIntoImage(states, stateModels, 0, links, image, mode, hidden, background,
                                      roiOnly);
        // The clone is needed because `image` ends with this call.
        return image.mat().clone();
    }

    /// Calls `visit(corners)` for every selected face, as Warp projects it.
    template <typename Visitor>
    void forEachPolygon(int cam, Visitor visit) {
        for (std::size_t k = 0; k < states.size(); ++k) {
            for (const auto* face : stateModels[k]->mShapeAppearance->mFaces) {
                std::vector<cv::Point2f> corners;
                // The start points of the edges, taken in order, are the corners of the face's
                // polygon. Faces turned away are projected too, which does no harm, since the
                // union of all polygons is still the silhouette.
                for (const auto* edge : face->mFaceEdges) {
                    math::Vector2 pixel;
                    warp.warpPoint(*states[k]->pose(), edge->mStart->mPosition, pixel, nullptr, cam,
                                   face->mPart);
                    corners.emplace_back(pixel[0], pixel[1]);
                }
                // A link of -1 selects the whole target, any other value the one part with that
                // number.
                if (links[k] == -1 || links[k] == face->mPart) {
                    visit(corners);
                }
            }
        }
    }

    /// Every pixel is white if its centre is inside a polygon and black if it is outside all of them.
    void expectMaskMatchesPolygons(int cam) {
        constexpr double kUndecided = 0.05;  // pixels; the rasteriser rounds the corners
        int width, height;
        cameras[cam].projectionLayerSize(width, height);
        // Holds the largest signed distance to any polygon: positive inside at least one of them,
        // negative outside all. The start value of -1 lies well beyond the undecided band of 0.05,
        // so a pixel far from every polygon counts as clearly outside.
        cv::Mat_<float> inside(height, width, -1.0f);
        forEachPolygon(cam, [&](const std::vector<cv::Point2f>& corners) {
            for (int i = 0; i < width * height; ++i) {
                const cv::Point pixel(i % width, i / width);
                // With `true` the test returns a signed distance in pixels instead of just a sign.
                // The added half moves from the pixel's corner to its centre: pixel (10, 4) is
                // tested at (10.5, 4.5).
                const double distance =
                    cv::pointPolygonTest(corners, cv::Point2f(pixel) + cv::Point2f(0.5f, 0.5f), true);
                inside(pixel) = std::max(inside(pixel), static_cast<float>(distance));
            }
        });

        // A renderer of its own, because the size depends on the camera under test: 200 by 150 for
        // camera 0, but 123 by 97 for camera 1.
        GLRenderer sized(&warp, &scene);
        sized.setParameter<int>(GLRenderer::RENDER_WIDTH, width);
        sized.setParameter<int>(GLRenderer::RENDER_HEIGHT, height);
        Image mask(width, height, Image::GREYSCALE, Image::DEPTH_8U);
        sized.drawObjectsIntoImage(states, stateModels, cam, links, mask, GLRenderer::DRAW_FACES_FLAT,
                                   GLRenderer::HIDDEN_SHOWN, nullptr, false);
        // Without this check, a target that lies out of view would pass, as an empty mask matches
        // an empty set of polygons.
        EXPECT_GT(cv::countNonZero(inside > kUndecided), 200);
        // Both operands of the comparison are masks of 0 or 255. A pixel is wrong if they differ
        // and its distance is outside the undecided band; the sum of such pixels has to be zero.
        EXPECT_EQ(cv::countNonZero((mask.mat() != (inside > 0)) & (cv::abs(inside) > kUndecided)), 0) << cam;
    }

    /// A cube seen squarely. Its front covers x from 60 to 140 and y from 35 to 115, its back 70 to 130 and
    /// 45 to 105; all lines run through the centres of the pixels just named.
    void placeCube(const Mesh::Material& material = plainColour(1, 0.5, 0)) {
        // The front face lies at depth 340 - 40 = 300, so its left border falls on 100 + (0.5 -
        // 40) * 300 / 300 = 60.5, the centre of pixel 60. Without the shift of 0.5 the border
        // would run between two pixels, and rounding would decide which of them is lit.
        place(addModel(painted(cube(80), material), RigidPose3d()), {0.5, 0.5, 340, 0, 0, 0});
    }

    GLRenderer renderer{&warp, &scene};
};

// Gives a mask that is 255 where at least one channel is not zero. Equal bounds make inRange pick
// exactly black, and the complement turns that round.
cv::Mat lit(const Picture& picture) {
    cv::Mat black;
    cv::inRange(picture, kBlack, kBlack, black);
    return ~black;
}

// Counts lit pixels in the 3 by 3 window around (x, y), which tolerates a rounding error of one
// pixel. The window must lie within the picture, or taking the sub-matrix throws.
int litAround(const Picture& picture, int x, int y) {
    return cv::countNonZero(lit(picture)(cv::Rect(x - 1, y - 1, 3, 3)));
}

TEST_F(Renderer, MasksOfSolidsMatchTheProjectedPolygonsInBothCameras) {
    place(addModel(step(60), RigidPose3d()), {-50, -25, 400, 25, 35, 8});
    place(addModel(withPart(cube(30), box(70, 16, 10), {50, 0, 0}), HingedPose()), {40, 20, 300, 50});
    // The link applies to the second target: -1 draws both of its parts, 0 the cube and 1 the box
    // attached to it. The link of the first target is left alone, so its polygons take part in
    // each round.
    for (const int link : {-1, 0, 1}) {
        links[1] = link;
        expectMaskMatchesPolygons(0);
        expectMaskMatchesPolygons(1);
    }
}

TEST_F(Renderer, MasksOfPlanarPosesMatchTheProjectedPolygonsInBothCameras) {
    // Replaces the shifted and turned position that the fixture gave to camera 1; the planar pose
    // is tested without it.
    cameras[1].setSensorPosition({});
    place(addModel(withPart(step(30), sheet(20, 8), {35, 0, 0}), Pose2d(2)), {-12, 7, 40, -15, 25});
    expectMaskMatchesPolygons(0);
    expectMaskMatchesPolygons(1);
}

TEST_F(Renderer, ATargetThatReachesBehindTheCameraIsDrawnInFrontOfIt) {
    // The box runs from z = -1000 to 1000, about 30 below the camera's axis. Its far end projects
    // near row 84, and the same division would put the end behind the camera near row 66. A
    // drawing that merely joined such projected corners would cover row 70, which has to stay
    // black; proper clipping fills from row 84 down to the bottom row.
    place(addModel(box(40, 2, 2000), RigidPose3d()), {0, 30, 0, 0, 0, 0});
    const Picture picture = draw(GLRenderer::DRAW_FACES_FLAT);
    EXPECT_EQ(picture(kHeight - 1, 100), kWhite);
    EXPECT_EQ(picture(70, 100), kBlack);
}

TEST_F(Renderer, PointsAndEdgesOfTheBackAreHiddenOnRequest) {
    placeCube();
    // The back face lies at depth 380, so its left border falls on 100 - 31.2 = 68.8, pixel 68,
    // and its top on 75 - 31.2 = 43.8, pixel 43.
    const int back = cvFloor(100 - 39.5 * 300 / 380), backTop = cvFloor(75 - 39.5 * 300 / 380);
    for (const auto hidden : {GLRenderer::HIDDEN_SHOWN, GLRenderer::HIDDEN_REMOVED}) {
        const bool shown = hidden == GLRenderer::HIDDEN_SHOWN;
        const Picture points = draw(GLRenderer::DRAW_POINTS, hidden);
        // The cube has eight corners, and the front face covers the four of the back.
        EXPECT_EQ(cv::countNonZero(lit(points)), shown ? 8 : 4);
        EXPECT_EQ(points(35, 60), kWhite);
        EXPECT_EQ(litAround(points, back, backTop), shown ? 1 : 0);

        const Picture edges = draw(GLRenderer::DRAW_EDGES, hidden);
        // A vertical line crosses the window of three rows once in each row, hence 3.
        EXPECT_EQ(litAround(edges, 60, 75), 3);
        EXPECT_EQ(litAround(edges, back, 75), shown ? 3 : 0);
        // The two triangles of the front face meet in a diagonal through this pixel. It is no edge
        // of the model and must not be drawn.
        EXPECT_EQ(edges(75, 100), kBlack);
    }
}

TEST_F(Renderer, FlatFacesAndTheOutlineTakeTheChosenColours) {
    placeCube();
    renderer.setParameter<std::vector<float>>(GLRenderer::FOREGROUND_COLOUR, {1, 0.2f, 0, 1});
    renderer.setParameter<std::vector<float>>(GLRenderer::BACKGROUND_COLOUR, {0, 0, 0.4f, 0});
    // The colours set above in bytes: 0.2 * 255 = 51 and 0.4 * 255 = 102.
    const Rgb front(255, 51, 0), behind(0, 0, 102);
    const Picture plain(kHeight, kWidth, behind);
    EXPECT_EQ(maxDifference(draw(GLRenderer::DRAW_NOTHING), plain), 0);
    // The value 8 selects nothing to draw, so the picture is the same bare background as for
    // DRAW_NOTHING.
    EXPECT_EQ(maxDifference(draw(GLRenderer::DrawMode(8)), plain), 0);
    const Picture flat = draw(GLRenderer::DRAW_FACES_FLAT);
    // Column 100 lies on the front face, column 58 just outside its left border at 60.
    EXPECT_EQ(std::pair(flat(75, 100), flat(75, 58)), std::pair(front, behind));

    // The line shows just outside the face, at column 59, while the face itself keeps the
    // background colour. The loop therefore expects `behind` at x = 80 although the cube is there.
    const Picture outline = draw(GLRenderer::DRAW_OUTLINE);
    for (int x = 0; x < 100; ++x) {
        if (x != 60 && x != 61) {  // there the line and the face have one depth
            EXPECT_EQ(outline(75, x), x == 59 ? front : behind) << x;
        }
    }
}

TEST_F(Renderer, LitFacesFollowTheLightingEquation) {
    const cv::Vec3d ambient(0.5, 0.0, 0.2), diffuse(0.5, 1.0, 0.0);
    models::ObjModel* cube = addModel(painted(examples::cube(80), {{ambient[0], ambient[1], ambient[2], 1},
                                                                   {diffuse[0], diffuse[1], diffuse[2], 1}}),
                                      RigidPose3d());
    // The front face, turned up or down to the light, which comes from above the camera.
    for (const double tiltDeg : {0.0, 30.0, -30.0}) {
        SCOPED_TRACE(testing::Message() << "tilted by " << tiltDeg << " degrees");
        removeTargets();
        const auto state = place(cube, {0.5, 0.5, 340, tiltDeg, 0, 0});
        // The fourth component is 0, so the transform turns the normal without moving it.
        const math::Vector4 normal = state->pose()->mPartTransforms[0] * math::Vector4(0, 0, -1, 0);
        const cv::Vec3d towardsCamera(normal[0], -normal[1], -normal[2]);  // in the eye frame, y up
        // Untilted, the face gives (0, 0, 1) and a factor of 0.707. The expected red is then 255 *
        // (0.7 * 0.5 + 0.8 * 0.707 * 0.5), about 161. The lower bound of 0 stands for a face
        // turned away from the light, which gets the ambient share alone.
        const double facing = std::max(towardsCamera.dot(cv::normalize(cv::Vec3d(0, 1, 1))), 0.0);
        math::Vector2 centre;
        // The tilt moves the middle of the front face on the screen, so the pixel to read is
        // projected anew for each angle.
        warp.warpPoint(*state->pose(), math::Vector4(0, 0, -40, 1), centre, nullptr, 0, 0);

        // 0.7 of the ambient colour, and 0.8 of the diffuse one as much as the face faces the light.
        const cv::Vec3d expected = 255 * (0.7 * ambient + 0.8 * facing * diffuse);
        // The material has no texture, so both modes have to give the same colour.
        for (const auto mode : {GLRenderer::DRAW_FACES_LIT, GLRenderer::DRAW_TEXTURED_LIT}) {
            EXPECT_LT(cv::norm(cv::Vec3d(draw(mode)(cvFloor(centre[1]), cvFloor(centre[0]))) - expected),
                      1.0);
        }
    }
    // The light now shines from beyond the cube onto its far side. The visible face gets no
    // diffuse light, and 0.7 of the ambient colour remains: about 89, 0 and 36.
    renderer.setParameter<std::vector<float>>(GLRenderer::LIGHT_POSITION, {0, 0, -1, 0});
    EXPECT_LT(
        cv::norm(cv::Vec3d(draw(GLRenderer::DRAW_FACES_LIT)(75, 100)) - 255 * 0.7 * cv::Vec3d(0.5, 0, 0.2)),
        1.0);
}

TEST_F(Renderer, ATextureIsShownUprightOnFrontFacesOnly) {
    std::vector<Mesh> posters;
    std::vector<Picture> expected;
    for (const int seed : {1, 2}) {
        Mesh::Material material = plainColour(0.5, 0.5, 0.5);
        material.texture.reset(new RandomImage(30, 20, Image::BGR, Image::DEPTH_8U, seed));
        // The texture is stored as blue, green, red, whereas draw() returns red, green, blue.
        // emplace_back() returns the new element, which cvtColor then fills.
        cv::cvtColor(material.texture->mat(), expected.emplace_back(), cv::COLOR_BGR2RGB);
        posters.push_back(painted(sheet(30, 20), material));
    }
    spoilGlState();

    // Side by side, as two parts or as one part with two materials.
    for (const bool onePart : {false, true}) {
        SCOPED_TRACE(onePart ? "one part" : "two parts");
        Mesh posterPair = withPart(posters[0], posters[1], {40, 0, 0});
        // Moving all vertices to part 0 leaves the materials as they are, so a single part then
        // has to switch between two textures.
        for (Mesh::Vertex& vertex : posterPair.vertices) {
            vertex.part = onePart ? 0 : vertex.part;
        }
        removeTargets();
        place(addModel(posterPair, RigidPose3d(onePart ? 1 : 2)), {0, 0, 300, 0, 0, 0});

        // The lighting equation of the test above with 0.3 as ambient and 0.5 as diffuse share,
        // about 0.49: a texel of 200 shows as roughly 99.
        const double shade = 0.7 * 0.3 + 0.8 * std::sqrt(0.5) * 0.5;
        // At depth 300 a sheet of 30 by 20 covers as many pixels as its texture has texels. The
        // first starts at (100 - 15, 75 - 10) = (85, 65), the second 40 further right, so the
        // pictures can be compared without scaling.
        const cv::Rect places[] = {{85, 65, 30, 20}, {125, 65, 30, 20}};
        for (const int k : {0, 1}) {
            EXPECT_LE(maxDifference(draw(GLRenderer::DRAW_TEXTURED)(places[k]), expected[k]), 2);
            EXPECT_LE(maxDifference(draw(GLRenderer::DRAW_TEXTURED_LIT)(places[k]), expected[k] * shade), 2);
        }
        // Half a turn about the y axis shows the backs of the sheets, which must leave the picture
        // black.
        states[0]->setPoseData({0, 0, 300, 0, 180, 0});
        warp.warpUpdate(states, 0);
        EXPECT_EQ(cv::norm(draw(GLRenderer::DRAW_TEXTURED)), 0);
    }
}

TEST_F(Renderer, AnEnlargedTextureBlendsNeighbouringTexelsInEitherChannelOrder) {
    for (const auto channels : {Image::BGR, Image::RGB}) {
        SCOPED_TRACE(channels == Image::BGR ? "blue, green, red" : "red, green, blue");
        Mesh::Material material = plainColour(1, 1, 1);
        material.texture.reset(new RandomImage(12, 8, channels));
        Picture texels = material.texture->mat().clone();
        if (channels == Image::BGR) {
            cv::cvtColor(texels, texels, cv::COLOR_BGR2RGB);
        }
        removeTargets();
        place(addModel(painted(sheet(120, 80), material), RigidPose3d()), {0, 0, 300, 0, 0, 0});

        // Ten times as large on the screen: each pixel mixes the four texels around its centre. Within half a
        // texel of the border, what lies beyond is black.
        const auto texel = [&](int x, int y) {
            return x >= 0 && x < texels.cols && y >= 0 && y < texels.rows ? cv::Vec3d(texels(y, x))
                                                                          : cv::Vec3d();
        };
        Picture expected(80, 120);
        for (int i = 0; i < expected.cols * expected.rows; ++i) {
            const cv::Point pixel(i % expected.cols, i / expected.cols);
            // Texel centres lie at halves, hence the second subtraction. Pixel 0 gives x = -0.45,
            // so x0 = -1 and fx = 0.55: 45 percent of the black beyond the border and 55 percent
            // of texel 0.
            const double x = (pixel.x + 0.5) / 10 - 0.5, y = (pixel.y + 0.5) / 10 - 0.5;
            const int x0 = cvFloor(x), y0 = cvFloor(y);
            const double fx = x - x0, fy = y - y0;
            expected(pixel) = (1 - fy) * ((1 - fx) * texel(x0, y0) + fx * texel(x0 + 1, y0)) +
                              fy * ((1 - fx) * texel(x0, y0 + 1) + fx * texel(x0 + 1, y0 + 1));
        }
        EXPECT_LE(maxDifference(draw(GLRenderer::DRAW_TEXTURED)(cv::Rect(40, 35, 120, 80)), expected), 2);
    }
}

TEST_F(Renderer, ABackgroundIsUprightAndBehindTheTargets) {
    placeCube();
    const RandomImage photo(kWidth, kHeight, Image::RGB);
    TextureGpu background(photo, GL_RGB8, GL_TEXTURE_RECTANGLE_ARB);
    // Drawn with the default colours, white on black, so the lit pixels are exactly the cube's
    // silhouette.
    const cv::Mat covered = lit(draw(GLRenderer::DRAW_FACES_FLAT));

    Picture expected = photo.mat().clone();
    EXPECT_EQ(maxDifference(draw(GLRenderer::DRAW_NOTHING, GLRenderer::HIDDEN_SHOWN, &background), expected),
              0);
    expected.setTo(kWhite, covered);
    EXPECT_EQ(
        maxDifference(draw(GLRenderer::DRAW_FACES_FLAT, GLRenderer::HIDDEN_SHOWN, &background), expected), 0);
    // Nothing is drawn in colour here, but the hidden-surface pass still paints the faces in the
    // background colour, so the cube cuts a black hole into the photo.
    expected.setTo(kBlack, covered);
    EXPECT_EQ(
        maxDifference(draw(GLRenderer::DRAW_NOTHING, GLRenderer::HIDDEN_REMOVED, &background), expected), 0);
    // The outline mode shows no photo: with a background it has to give the same picture as
    // without.
    const Picture outline = draw(GLRenderer::DRAW_OUTLINE);
    EXPECT_EQ(maxDifference(draw(GLRenderer::DRAW_OUTLINE, GLRenderer::HIDDEN_SHOWN, &background), outline),
              0);
}

TEST_F(Renderer, ARegionIsTheBoxAroundAllTargetsWithinTheImage) {
    models::ObjModel* onePart = addModel(sheet(30, 40), Pose2d());
    models::ObjModel* twoParts = addModel(withPart(sheet(30, 40), sheet(10, 10), {40, 0, 0}), Pose2d(2));
    // In the first case the sheets span 10.5 to 40.5 and 100 to 130 across, 20.5 to 60.5 and 5 to
    // 45 down, which gives columns 10 to 130 and rows 5 to 60. The second is cut at the image
    // border. In the third both sheets are far outside, yet the box between them crosses the whole
    // width. A position that is not a number empties the region, even beside a visible target.
    const std::tuple<models::ObjModel*, std::vector<cv::Point2d>, cv::Rect> cases[] = {
        {onePart, {{-74.5, -34.5}, {15, -50}}, {10, 5, 120, 55}},
        {onePart, {{-100, 70}}, {0, 125, 15, 25}},
        {onePart, {{-1e12, 0}, {1e12, 0}}, {0, 55, kWidth, 40}},
        {onePart, {{500, 0}}, {}},
        {onePart, {{0, 0}, {NAN, 0}}, {}},
        {onePart, {}, {}},
        {twoParts, {{-50, 0}}, {35, 55, 60, 40}}};
    for (const auto& [model, positions, region] : cases) {
        removeTargets();
        for (const cv::Point2d& position : positions) {
            place(model, {position.x, position.y, 0, 0, 0});
        }
        Picture expected(kHeight, kWidth, Rgb::all(7));
        // Inside the region the picture equals a full draw, black background included. Outside, or
        // everywhere if the region is empty, the image keeps the 7 that draw() filled it with.
        if (!region.empty()) {
            draw(GLRenderer::DRAW_FACES_FLAT)(region).copyTo(expected(region));
        }
        EXPECT_EQ(maxDifference(draw(GLRenderer::DRAW_FACES_FLAT, GLRenderer::HIDDEN_SHOWN, nullptr, true),
                                expected),
                  0)
            << region;
    }
}

TEST_F(Renderer, ATextureOrTheWindowReceivesTheSamePicture) {
    place(addModel(step(60), RigidPose3d()), {-30, -25, 400, 25, 35, 8});
    const Picture expected = draw(GLRenderer::DRAW_FACES_LIT);
    TextureGpu output(kWidth, kHeight, GL_UNSIGNED_BYTE, GL_RGB, GL_RGB8, GL_TEXTURE_RECTANGLE_ARB);
    const auto drawTo = [&](GLRenderer::DrawBuffer buffer, TextureGpu* texture) {
        // Chosen to differ from GL_MODELVIEW, so the checks below show that the draw itself sets
        // the matrix mode.
        glMatrixMode(GL_PROJECTION);
        renderer.drawObjects(states, stateModels, 0, links, GLRenderer::DRAW_FACES_LIT,
                             GLRenderer::HIDDEN_SHOWN, buffer, nullptr, texture);
    };
    drawTo(GLRenderer::DRAW_TO_FBO, &output);
    // The texture holds the top row first, so it needs no flip, unlike the window below.
    EXPECT_EQ(maxDifference(texelsOf(output, CV_8UC3), expected), 0);
    EXPECT_EQ(glInteger(GL_FRAMEBUFFER_BINDING_EXT), 0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST) && glInteger(GL_DEPTH_FUNC) == GL_LEQUAL &&
                !glIsEnabled(GL_LIGHTING) && glIsEnabled(GL_LIGHT0));
    EXPECT_EQ(glInteger(GL_MATRIX_MODE), GL_MODELVIEW);

    drawTo(GLRenderer::DRAW_TO_WINDOW, nullptr);
    EXPECT_EQ(glInteger(GL_MATRIX_MODE), GL_MODELVIEW);
    const std::array<double, 16> part = modelprojection::GLScene::modelViewMatrix(*states[0]->pose(), 0, 0);
    std::array<float, 16> modelView, loaded;
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());
    std::copy(part.begin(), part.end(), loaded.begin());  // as OpenGL keeps it
    EXPECT_EQ(modelView, loaded);
    Picture window(kHeight, kWidth);
    const core::gl::PixelStoreGuard pixelStore;
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, window.data);
    // glReadPixels returns the bottom row first.
    cv::flip(window, window, 0);
    // Compares which pixels are lit rather than their colours, and lets a few differ, since the
    // window need not rasterise exactly like the frame buffer object.
    EXPECT_LT(cv::countNonZero(lit(window) != lit(expected)), 5);

    EXPECT_THROW_MESSAGE(drawTo(GLRenderer::DRAW_TO_WINDOW, &output), ModelProjectionException,
                         "ERROR: an output texture can be used for rendering, only when the FBO is enabled!");
}

cv::Vec4f material(GLenum face, GLenum parameter) {
    cv::Vec4f values;
    glGetMaterialfv(face, parameter, values.val);
    return values;
}

TEST_F(Renderer, NoDrawChangesAMaterialThatTheApplicationTiesToTheCurrentColour) {
    placeCube();
    TextureGpu photo(RandomImage(kWidth, kHeight, Image::RGB), GL_RGB8, GL_TEXTURE_RECTANGLE_ARB);
    const cv::Vec4f teal(0.0f, 0.5f, 0.5f, 1.0f);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glColor4fv(teal.val);
    // From here on the ambient and diffuse material follow the current colour. A pass that sets a
    // colour of its own would change the material with it, so both have to be teal again after
    // each draw.
    glEnable(GL_COLOR_MATERIAL);
    for (int mode = GLRenderer::DRAW_NOTHING; mode <= GLRenderer::DRAW_OUTLINE; ++mode) {
        for (const auto hidden : {GLRenderer::HIDDEN_SHOWN, GLRenderer::HIDDEN_REMOVED}) {
            for (TextureGpu* background : {static_cast<TextureGpu*>(nullptr), &photo}) {
                draw(GLRenderer::DrawMode(mode), hidden, background);
                SCOPED_TRACE(
                    cv::format("mode %d, hidden mode %d, background %d", mode, hidden, !!background));
                for (const GLenum face : {GL_FRONT, GL_BACK}) {
                    EXPECT_EQ(material(face, GL_AMBIENT), teal) << face;
                    EXPECT_EQ(material(face, GL_DIFFUSE), teal) << face;
                }
                cv::Vec4f colour;
                glGetFloatv(GL_CURRENT_COLOR, colour.val);
                EXPECT_EQ(colour, teal);
            }
        }
    }
    glDisable(GL_COLOR_MATERIAL);
}

TEST_F(Renderer, ADrawLeavesTheCurrentColourOfItsLastPassThatSetsOne) {
    placeCube();
    TextureGpu photo(RandomImage(kWidth, kHeight, Image::RGB), GL_RGB8, GL_TEXTURE_RECTANGLE_ARB);
    const cv::Vec4f application(0.1f, 0.6f, 0.3f, 1.0f), white(1, 1, 1, 1);
    const cv::Vec4f background(0.2f, 0.3f, 0.4f, 0.5f), foreground(0.9f, 0.8f, 0.7f, 0.6f);
    // Two pointers select the vector's range constructor, which copies the four floats.
    renderer.setParameter<std::vector<float>>(GLRenderer::BACKGROUND_COLOUR,
                                              {background.val, background.val + 4});
    renderer.setParameter<std::vector<float>>(GLRenderer::FOREGROUND_COLOUR,
                                              {foreground.val, foreground.val + 4});
    for (int mode = GLRenderer::DRAW_NOTHING; mode <= GLRenderer::DRAW_OUTLINE + 1; ++mode) {
        for (const auto hidden : {GLRenderer::HIDDEN_SHOWN, GLRenderer::HIDDEN_REMOVED}) {
            for (TextureGpu* texture : {static_cast<TextureGpu*>(nullptr), &photo}) {
                // The passes in their order: the background quad, the hidden-surface pass, the draw mode.
                cv::Vec4f expected = texture ? white : application;
                // Each later pass overwrites the colour of an earlier one. With a photo, hidden
                // surfaces removed and flat faces, the value goes from white to `background` to
                // `foreground`; in a lit mode with a photo and hidden surfaces shown, it stays
                // white.
                expected = hidden == GLRenderer::HIDDEN_REMOVED ? background : expected;
                const bool coloured = mode == GLRenderer::DRAW_POINTS || mode == GLRenderer::DRAW_EDGES ||
                                      mode == GLRenderer::DRAW_FACES_FLAT || mode == GLRenderer::DRAW_OUTLINE;
                expected = coloured ? foreground : expected;

                glColor4fv(application.val);
                draw(GLRenderer::DrawMode(mode), hidden, texture);
                cv::Vec4f colour;
                glGetFloatv(GL_CURRENT_COLOR, colour.val);
                EXPECT_EQ(colour, expected)
                    << "mode " << mode << ", hidden mode " << hidden << ", background " << !!texture;
            }
        }
    }
}

/// What is bound to GL_TEXTURE_2D of unit 0, read as blue, green and red with its first row at the top, as
/// the scene uploads an image; empty if that is not a texture of `size`.
cv::Mat boundTexels(cv::Size size) {
    // The active texture unit belongs to the saved group, so selecting unit 0 below does not
    // outlast this function.
    const core::gl::AttribGuard unit(GL_TEXTURE_BIT);
    glActiveTexture(GL_TEXTURE0);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (cv::Size(width, height) != size) {
        return {};
    }
    cv::Mat texels = texelsOf(GL_TEXTURE_2D, glInteger(GL_TEXTURE_BINDING_2D), size, CV_8UC3);
    cv::flip(texels, texels, 0);
    cv::cvtColor(texels, texels, cv::COLOR_RGB2BGR);
    return texels;
}

// Only a textured target binds a texture, so a textured mode leaves the last texture that it bound, which is
// none after faces whose material has no texture, and where no target drawn has a texture, what the
// application had bound.
TEST_F(Renderer, ATexturedModeLeavesOnUnit0TheLastTextureItBoundOrTheApplicationsOwn) {
    const cv::Size posterSize(30, 20);
    std::vector<models::ObjModel*> posters;
    std::vector<cv::Mat> images;
    for (const int seed : {1, 2}) {
        Mesh::Material material = plainColour(0.5, 0.5, 0.5);
        material.texture.reset(
            new RandomImage(posterSize.width, posterSize.height, Image::BGR, Image::DEPTH_8U, seed));
        images.push_back(material.texture->mat().clone());
        posters.push_back(addModel(painted(sheet(30, 20), material), RigidPose3d()));
    }
    models::ObjModel* plain = addModel(cube(80), RigidPose3d());  // no material
    models::ObjModel* untextured =                                // a material without a texture
        addModel(painted(sheet(30, 20), plainColour(1, 0, 0)), RigidPose3d());
    const core::gl::Texture own = core::gl::Texture::create();

    constexpr int kOwn = -1;   // the application's texture stays bound
    constexpr int kNone = -2;  // no texture is bound
    // The number is an index into `images`, or one of the two constants above. A face without a
    // material leaves the previous binding alone, whereas a material without a texture unbinds it,
    // but just when an earlier target had bound one.
    const std::tuple<const char*, std::vector<models::ObjModel*>, int> cases[] = {
        {"no targets", {}, kOwn},
        {"a target without a texture", {plain}, kOwn},
        {"a target with a material without a texture", {untextured}, kOwn},
        {"a textured target, then one without a material", {posters[0], plain}, 0},
        {"a textured target, then one with a material without a texture", {posters[0], untextured}, kNone},
        {"two textured targets", {posters[0], posters[1]}, 1}};
    for (const auto& [what, targets, left] : cases) {
        removeTargets();
        for (models::ObjModel* target : targets) {
            place(target, {0, 0, 300, 0, 0, 0});
        }
        for (int mode = GLRenderer::DRAW_NOTHING; mode <= GLRenderer::DRAW_OUTLINE + 1; ++mode) {
            for (const auto hidden : {GLRenderer::HIDDEN_SHOWN, GLRenderer::HIDDEN_REMOVED}) {
                SCOPED_TRACE(cv::format("%s, mode %d, hidden mode %d", what, mode, hidden));
                // Bound anew before each draw, so that what an earlier mode left cannot pass for
                // the result of this one.
                glBindTexture(GL_TEXTURE_2D, own.id());
                draw(GLRenderer::DrawMode(mode), hidden);
                const bool textured =
                    mode == GLRenderer::DRAW_TEXTURED_LIT || mode == GLRenderer::DRAW_TEXTURED;
                if (textured && left >= 0) {
                    const cv::Mat texels = boundTexels(posterSize);
                    ASSERT_FALSE(texels.empty());
                    EXPECT_EQ(maxDifference(texels, images[left]), 0);
                } else {
                    // Modes that do not texture have to leave the application's texture bound,
                    // whatever the targets carry.
                    EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D),
                              textured && left == kNone ? 0 : static_cast<GLint>(own.id()));
                }
            }
        }
    }
}

TEST_F(Renderer, BuildingItsDepthBufferLeavesTheApplicationsRenderBufferBound) {
    const core::gl::RenderBuffer own = core::gl::RenderBuffer::create();
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, own.id());
    draw(GLRenderer::DRAW_FACES_FLAT);  // the first off-screen draw builds the depth buffer
    EXPECT_EQ(glInteger(GL_RENDERBUFFER_BINDING_EXT), static_cast<GLint>(own.id()));
}

TEST_F(Renderer, FreesItsNamesBeforeTheSceneDoesAndRefusesAnImageOfAnotherSize) {
    const int before = countGlNames();
    Image small(10, 10, Image::RGB, Image::DEPTH_8U);
    // The renderer is a temporary, so the exception destroys it while leaving the expression. The
    // count below thus shows whether its destructor gave back what it had created up to the throw.
    EXPECT_THROW(GLRenderer(&warp, &scene)
                     .drawObjectsIntoImage(states, stateModels, 0, links, small, GLRenderer::DRAW_NOTHING,
                                           GLRenderer::HIDDEN_SHOWN, nullptr, false),
                 core::Exception);
    EXPECT_EQ(countGlNames(), before);
}

}  // namespace
}  // namespace velnor::tests
