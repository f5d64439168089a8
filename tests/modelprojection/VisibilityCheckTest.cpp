// The visibility check's protocol, options and errors. ContourSamplingTest.cpp judges the samples themselves.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>

#include <sys/stat.h>

#include <velnor/modelprojection/VisibilityCheck.h>
#include <velnor/platform/corebase/Pose2d.h>
#include <velnor/platform/corebase/RigidPose3d.h>

#include "common/Context.h"
#include "support/Capture.h"
#include "support/GlTest.h"
#include "support/TempDir.h"

namespace velnor::tests {
namespace {

using core::cvdata::RigidPose3d;
using core::cvdata::VisContourSamplePts;
using examples::Stage;
using modelprojection::GLRenderer;
using modelprojection::ModelProjectionException;
using modelprojection::VisibilityCheck;
using testing::HasSubstr;
using testing::IsEmpty;

/// A visibility check of one stage.
struct Check : VisibilityCheck {
    // The check keeps a reference to the stage and works on its warp and scene, so the stage must
    // outlive it.
    explicit Check(Stage& stage, int cam = 0)
        : VisibilityCheck(stage.models, &stage.warp, &stage.scene, cam), stage(stage) {}

    void sample() { sampleVisContourPoints(stage.states, stage.stateModels); }

    /// Samples whatever the flags say, and returns the first target's list.
    const VisContourSamplePts& resample() {
        // With the flags cleared, `sample` cannot skip its work even if the number of states is
        // unchanged. There must be at least one target, since the first list is returned.
        for (const auto& list : sampleLists()) {
            list->mUpToDate = false;
        }
        sample();
        return *sampleLists().front();
    }

    /// The sampled pixels of all targets.
    std::vector<cv::Vec2d> pixels() const {
        // The pixels are listed by target, then edge, then point, so comparing two results with ==
        // also compares the order of the samples.
        std::vector<cv::Vec2d> result;
        for (const auto& list : sampleLists()) {
            for (const auto& edge : list->mEdges) {
                for (const auto* point : edge.points) {
                    result.emplace_back(point->screenPoint.data());
                }
            }
        }
        return result;
    }

    Stage& stage;
};

/// A cube that shows three faces, and so nine edges of which six are its outline.
class Visibility : public GlTest {
protected:
    Visibility() { stage.place(cube, {10, -5, 400, 25, 35, 8}); }

    // Gives the reference for the current states: this check has never sampled before, so nothing
    // from an earlier sampling can be in its result.
    std::vector<cv::Vec2d> pixelsOfAFreshCheck() {
        Check check(stage);
        check.init();
        check.sample();
        return check.pixels();
    }

    // A check uses camera 0 unless told otherwise. The second camera differs in size and focal
    // length, so mixing up the two changes the pixels.
    Stage stage{{{640, 480, 600.0}, {321, 243, 300.0}}};
    models::ObjModel* cube = stage.addModel(examples::cube(100), RigidPose3d());
};

TEST_F(Visibility, TheFlagsAndTheNumberOfStatesDecideWhetherToSample) {
    Check check(stage);
    check.init();
    check.sample();
    const std::vector<cv::Vec2d> first = check.pixels();
    ASSERT_FALSE(first.empty());

    // The pose has changed, but the list still counts as up to date and there is still one state,
    // so `sample` must keep the old pixels.
    stage.states[0]->pose()->setPositionX(-80);
    stage.warp.warpUpdate(stage.states, -1);
    check.sample();
    EXPECT_EQ(check.pixels(), first);

    // A second target changes the number of states, which forces a sampling although no flag was
    // cleared. It takes in the first target's moved pose as well, hence the comparison with a
    // fresh check.
    stage.place(cube, {120, 0, 500, 0, 40, 0});
    check.sample();
    EXPECT_EQ(check.sampleLists().size(), 2u);
    EXPECT_EQ(check.pixels(), pixelsOfAFreshCheck());

    // Going back from two states to one also forces a sampling, and the original pose must give
    // exactly the first pixels again.
    stage.removeTargets();
    stage.place(cube, {10, -5, 400, 25, 35, 8});
    check.sample();
    EXPECT_EQ(check.pixels(), first);

    stage.removeTargets();
    check.sample();
    EXPECT_THAT(check.sampleLists(), IsEmpty());
}

TEST_F(Visibility, ASamplingDependsNeitherOnEarlierOnesNorOnTheOpenGlState) {
    models::ObjModel* step =
        stage.addModel(examples::step(100), RigidPose3d());  // has edges that are never drawn
    Check check(stage);
    check.init();
    // The two models swap places from pass to pass, so each sampling after the first follows one
    // with a different shape in the same row, and leftovers of that shape would show up in the
    // pixels.
    for (models::ObjModel* first : {cube, step, cube, step}) {
        stage.removeTargets();
        stage.place(first, {-80, 0, 400, 25, 35, 8});
        stage.place(first == cube ? step : cube, {80, 0, 400, -30, 20, 50});
        // The reference is taken before the state is spoilt, so that only the check under test has
        // to cope with it.
        const std::vector<cv::Vec2d> expected = pixelsOfAFreshCheck();
        spoilGlState();
        check.resample();
        EXPECT_EQ(check.pixels(), expected);
        EXPECT_EQ(glInteger(GL_FRAMEBUFFER_BINDING_EXT), 0);
        EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), 0);
        EXPECT_EQ(glInteger(GL_MATRIX_MODE), GL_TEXTURE);
        // OpenGL stores matrices by column and cv::Matx by row, which makes no difference for the
        // identity.
        cv::Matx44d projection;
        glGetDoublev(GL_PROJECTION_MATRIX, projection.val);
        EXPECT_EQ(projection, cv::Matx44d::eye());
    }
}

TEST_F(Visibility, SamplesCarryTheProjectionAndJacobianOfTheirCamera) {
    // The camera is moved after the target was placed, so the warp has to be updated again before
    // anything is projected through it.
    stage.cameras[1].setSensorPosition(math::Transform::rigid({-60, 0, 20}, {0, 10, 5}));
    stage.warp.warpUpdate(stage.states, -1);
    Check check(stage, 1);
    check.init();
    // Jacobians are computed only on request, so until the parameter is set the samples carry an
    // empty list.
    EXPECT_THAT(check.resample().mEdges.at(0).points.at(0)->jacobian, IsEmpty());

    // Projects each sample's model point again through the warp and expects exactly the same
    // numbers. The six derivatives belong to the six parameters of the rigid pose, each a change
    // of the pixel in x and y.
    const auto expectProjectedBy = [&](const VisContourSamplePts& list, core::State& state) {
        for (const auto& edge : list.mEdges) {
            for (const auto* point : edge.points) {
                math::Vector2 pixel;
                std::vector<math::Vector2> jacobian;
                stage.warp.warpPoint(*state.pose(), point->modelPoint, pixel, &jacobian, 1, 0);
                ASSERT_EQ(point->jacobian.size(), 6u);
                EXPECT_EQ(cv::Vec2d(point->screenPoint.data()), cv::Vec2d(pixel.data()));
                for (int k = 0; k < 6; ++k) {
                    EXPECT_EQ(cv::Vec2d(point->jacobian[k].data()), cv::Vec2d(jacobian[k].data()));
                }
            }
        }
    };
    check.setParameter<bool>(VisibilityCheck::COMPUTE_JACOBIANS, true);
    expectProjectedBy(check.resample(), *stage.states[0]);

    // A re-projection with another pose gives the points that pose's derivatives too.
    const auto moved = examples::posedState(*cube, stage.warp, {30, 10, 450, 30, 25, 20});
    // `warpScreen` passes over a list that is marked as up to date, so the flag is cleared first.
    check.sampleLists()[0]->mUpToDate = false;
    check.warpScreen(moved, 0);
    expectProjectedBy(*check.sampleLists()[0], *moved);
}

TEST_F(Visibility, PlainAndSilhouetteOnlyChecksShareOneScene) {
    Check plain(stage);
    Check outline(stage);
    outline.setParameter<bool>(VisibilityCheck::SILHOUETTE_EDGES_ONLY, true);
    // Both checks are initialised before either samples, so the setup of the second must leave the
    // first one usable, and its option must not carry over.
    plain.init();
    outline.init();
    EXPECT_EQ(plain.resample().mEdges.size(), 9u);
    const VisContourSamplePts& samples = outline.resample();
    EXPECT_EQ(samples.mEdges.size(), 6u);
    EXPECT_GE(samples.mNofValidPoints, 140);
}

TEST_F(Visibility, SilhouetteOnlyLeavesOutASilhouetteInFrontOfItsOwnTarget) {
    stage.removeTargets();
    // The plate reaches from z = -5 to 5 and the knob from -80 to -40, so the knob floats between
    // the camera and the plate. Its outline falls on the plate's image and is no outline of the
    // target as a whole, which leaves the plate's six outline edges, all of link 0.
    const examples::Mesh knobOnPlate =
        examples::withPart(examples::box(200, 200, 10), examples::cube(40), {0, 0, -60});
    stage.place(stage.addModel(knobOnPlate, RigidPose3d(2)), {0, 0, 500, 15, 20, 0});
    Check check(stage);
    check.setParameter<bool>(VisibilityCheck::SILHOUETTE_EDGES_ONLY, true);
    check.init();
    const auto& edges = check.resample().mEdges;
    EXPECT_EQ(edges.size(), 6u);
    EXPECT_THAT(edges, testing::Each(testing::Field(&VisContourSamplePts::Edge::link, 0)));
}

TEST_F(Visibility, TheAnglesDecideWhichEdgesAreCreases) {
    stage.removeTargets();
    stage.place(stage.addModel(examples::step(100), RigidPose3d()), {0, -8, 400, 25, 35, 8});
    Check check(stage);
    check.init();
    // An edge along z has the same x and y at both ends. The comparison can be exact because
    // `start` and `end` are model coordinates that no pose has touched.
    const auto hasEdgeAlongZ = [&](double x, double y) {
        const auto& edges = check.resample().mEdges;
        return std::any_of(edges.begin(), edges.end(), [&](const auto& e) {
            return e.start[0] == x && e.end[0] == x && e.start[1] == y && e.end[1] == y;
        });
    };
    // Both faces of these two edges are seen, and meet at a right angle.
    for (const float ridgeDeg : {89.0f, 91.0f}) {
        for (const float valleyDeg : {89.0f, 91.0f}) {
            // An edge counts as a crease when the angle between its faces is below the limit for
            // its kind. At a right angle, a limit of 91 therefore keeps the edge and 89 drops it.
            // The edge at (50, 0) answers to the ridge limit alone and the one at (0, 0) to the
            // valley limit alone, which the four combinations tell apart.
            check.setParameter<float>(VisibilityCheck::RIDGE_ANGLE, ridgeDeg);
            check.setParameter<float>(VisibilityCheck::VALLEY_ANGLE, valleyDeg);
            EXPECT_EQ(hasEdgeAlongZ(50, 0), ridgeDeg > 90);
            EXPECT_EQ(hasEdgeAlongZ(0, 0), valleyDeg > 90);
        }
    }
}

TEST_F(Visibility, ByDefaultAFoldOf135DegreesIsACreaseOnlyWhereItIsConcave) {
    // A strip folded along two lines, x = -25 and x = 25, by 45 degrees each: towards the camera on the left,
    // away from it on the right.
    const double fold = 30;  // how far each outer face reaches along x and along z
    // In numbers, the profile runs through (-55, -30), (-25, 0), (25, 0) and (55, 30) in x and z.
    // Seen from the camera, the fold at -25 is therefore concave and the one at 25 convex.
    const std::vector<cv::Point2d> profile = {{-25 - fold, -fold}, {-25, 0}, {25, 0}, {25 + fold, fold}};
    examples::Mesh strip;
    // Four profile points give three faces. Each face brings its own four vertices, so neighbours
    // share positions but no vertex numbers, and the corners go round in the same sense in all
    // three.
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
        const cv::Point2d& a = profile[i];
        const cv::Point2d& b = profile[i + 1];
        auto& polygon = strip.polygons.emplace_back();
        for (const cv::Vec3d& corner : {cv::Vec3d(a.x, 40, a.y), cv::Vec3d(b.x, 40, b.y),
                                        cv::Vec3d(b.x, -40, b.y), cv::Vec3d(a.x, -40, a.y)}) {
            // The index is taken before the vertex is appended, so it is the number that the new
            // vertex is about to get.
            polygon.vertices.push_back(static_cast<int>(strip.vertices.size()));
            strip.vertices.push_back({corner[0], corner[1], corner[2]});
        }
    }
    stage.removeTargets();
    stage.place(stage.addModel(strip, RigidPose3d()), {0, 0, 400, 10, 15, 0});
    Check check(stage);
    check.init();
    const auto& edges = check.resample().mEdges;
    const auto hasFoldAt = [&](double x) {
        return std::any_of(edges.begin(), edges.end(), [&](const auto& e) {
            return e.start[0] == x && e.end[0] == x && e.start[2] == 0 && e.end[2] == 0;
        });
    };
    // Only the concave fold is expected. The outline adds three edges along the top, three along
    // the bottom and one at each end, which makes nine edges with the fold.
    EXPECT_TRUE(hasFoldAt(-25));
    EXPECT_FALSE(hasFoldAt(25));
    EXPECT_EQ(edges.size(), 9u);  // and the eight edges of the outline
}

TEST_F(Visibility, TheSearchDropsTheFartherOfTwoCloseParallelEdges) {
    stage.removeTargets();
    // The plate's top face is about five pixels high, between a near and a far edge along x.
    stage.place(stage.addModel(examples::box(200, 100, 12), RigidPose3d()), {0, 0, 400, 25, 0, 0});
    Check check(stage);
    check.init();
    // Sets the search interval, samples anew and counts the samples on the top edge at the given
    // z. An edge that was dropped is missing from the list and counts as 0.
    const auto samplesOnTopEdge = [&](unsigned int searchPixels, double z) {
        check.setParameter<unsigned int>(VisibilityCheck::EDGE_SEARCH_INTERVAL, searchPixels);
        for (const auto& e : check.resample().mEdges) {
            if (e.start[1] == -50 && e.end[1] == -50 && e.start[2] == z && e.end[2] == z) {
                return e.points.size();
            }
        }
        return std::size_t{0};
    };
    // An interval of 0 gives the counts without any dropping. The edge at z = -6 is the nearer
    // one.
    const std::size_t near = samplesOnTopEdge(0, -6);
    const std::size_t far = samplesOnTopEdge(0, 6);
    ASSERT_GT(far, 20u);
    // The edges are about five pixels apart, so a search over 3 pixels does not reach from one to
    // the other, while one over 9 does and drops the farther edge only. The largest unsigned value
    // must act as a very wide search and not wrap around to a small or negative one.
    EXPECT_EQ(samplesOnTopEdge(3, 6), far);
    EXPECT_EQ(samplesOnTopEdge(9, 6), 0u);
    EXPECT_EQ(samplesOnTopEdge(9, -6), near);
    EXPECT_EQ(samplesOnTopEdge(UINT_MAX, 6), 0u);
}

TEST_F(Visibility, OfTwoCloseParallelEdgesAtOneDepthTheLaterIsDropped) {
    stage.removeTargets();
    // The sheet is 6 pixels high and centred on row 240, so its long edges lie in rows 243 and
    // 237. Both have the same depth, which leaves the order of the edges to decide which one
    // stays.
    stage.place(stage.addModel(examples::sheet(300, 6), core::cvdata::Pose2d()), {0, 0, 0, 0, 0});
    Check check(stage);
    check.setParameter<unsigned int>(VisibilityCheck::EDGE_SEARCH_INTERVAL, 9);
    check.init();
    check.sample();
    const auto samplesInRow = [&](double y) {
        const std::vector<cv::Vec2d> pixels = check.pixels();
        return std::count_if(pixels.begin(), pixels.end(), [&](const cv::Vec2d& p) { return p[1] == y; });
    };
    EXPECT_GT(samplesInRow(243), 50);  // the sheet's first edge
    EXPECT_LE(samplesInRow(237), 2);   // at the corners a short edge covers the first one
}

/// The distance in pixels from one candidate sample of an edge to the next, for an edge that lies wholly in
/// the image, when the samples are meant to be one pixel apart.
double candidateStepPixels(const cv::Vec2d& start, const cv::Vec2d& end, cv::Size image) {
    // The spacing is measured in units of the image's extent, each image axis from 0 to 1.
    const cv::Vec2d along = end - start;
    // The two ends must be different pixels, because the length in these units is a divisor below.
    const double unitsX = std::abs(along[0]) / image.width;
    const double units = std::hypot(unitsX, along[1] / image.height);
    // The factor lies between the image's height and width, depending on the direction. In a 640 x
    // 480 image a level edge gets 640 pixels per unit, an upright one 480, and an edge of 30 by 40
    // pixels about 558.
    const double pixelsPerUnit = image.height + (image.width - image.height) * unitsX / units;
    // For the edge of 30 by 40 pixels this gives 0.0956 * 558, rounded to 53 intervals, although
    // the edge is only 50 pixels long.
    const double wanted = std::max(std::round(units * pixelsPerUnit), 1.0);
    // Up to 124 intervals all candidates are kept; from 125 on only every second one is, and so
    // on. A level edge of 200 pixels thus has candidates 1.2 * 2 / 200 * 200 = 2.4 pixels apart.
    const double thinning = std::ceil(wanted / 124);
    // 1.2 intervals apart, so that the last candidates lie beyond the end.
    return 1.2 * thinning / wanted * cv::norm(along);
}

/// The edges of one sampled target that have samples, by their number in the shape. That is the order in
/// which they fill the target's row.
std::map<std::size_t, const VisContourSamplePts::Edge*> edgesByNumber(const VisContourSamplePts& list,
                                                                      const models::ObjModel& model) {
    // An edge is recognised by the exact positions of its start and end, in that order. The map is
    // sorted by number, so walking through it follows the target's row. Its pointers lead into
    // `list`, so it must not be used after that list has been sampled again.
    const auto& shapeEdges = model.mShapeAppearance->mEdges;
    std::map<std::size_t, const VisContourSamplePts::Edge*> edges;
    for (const auto& edge : list.mEdges) {
        const auto same = std::find_if(shapeEdges.begin(), shapeEdges.end(), [&](const auto* e) {
            return cv::Vec4d(e->mStart->mPosition.data()) == cv::Vec4d(edge.start.data()) &&
                   cv::Vec4d(e->mEnd->mPosition.data()) == cv::Vec4d(edge.end.data());
        });
        EXPECT_NE(same, shapeEdges.end());
        edges[same - shapeEdges.begin()] = &edge;
    }
    return edges;
}

/// The column of an edge's first sample: the target's row of `columns` is shared out in proportion to the
/// counts of its edges, of which `before` of `total` come before this edge, rounded down if the counts do not
/// fit the row and up if they do.
void expectFirstColumnAtShare(std::ptrdiff_t column, int before, int total, int columns) {
    // With 33 of 200 samples before the edge and 640 columns, the share is 105.6 and the column
    // 106. With 100 of 400 and 375 columns it is 93.75 and the column 93. Adding total - 1 before
    // the integer division is what rounds up.
    const bool fewer = total <= columns;
    const int share = (before * columns + (fewer ? total - 1 : 0)) / total;
    // With 30 of 100 samples before the edge and 640 columns the share is exactly 192, and a tiny
    // error upwards would make it 193 when rounding up. The first edge is exempt, as nothing comes
    // before it and its column must be 0.
    if (before > 0 && before * columns % total == 0) {  // single precision may round a whole share either way
        EXPECT_THAT(column, testing::AnyOf(share, fewer ? share + 1 : share - 1));
    } else {
        EXPECT_EQ(column, share);
    }
}

TEST_F(Visibility, ATargetWithFewerSamplesThanColumnsSpreadsItsEdgesOverTheRow) {
    // Two small cubes, each with less contour than the row has columns: the samples stay one pixel apart, so
    // the counts that place the edges are the numbers of samples that they get.
    stage.removeTargets();
    models::ObjModel* small = stage.addModel(examples::cube(40), RigidPose3d());
    stage.place(small, {-100, 30, 500, 25, 35, 8});
    stage.place(small, {110, -20, 450, -40, 20, 65});
    const cv::Size image(640, 480);
    // One row is as wide as the image and one is narrower, so the shares must follow the parameter
    // and not the image width.
    for (const int columns : {640, 500}) {
        SCOPED_TRACE(testing::Message() << columns << " columns");
        Check check(stage);
        check.setParameter<int>(VisibilityCheck::MAX_SAMPLE_POINTS, columns);
        check.init();
        check.sample();
        for (std::size_t target = 0; target < stage.states.size(); ++target) {
            const VisContourSamplePts& list = *check.sampleLists()[target];
            // Projects through the camera and the part's transform directly, so the expected
            // pixels do not come from the check itself.
            const auto pixelOf = [&](const math::Vector4& point) {
                const math::Transform& worldFromModel = stage.states[target]->pose()->mPartTransforms[0];
                return cv::Vec2d(stage.cameras[0].perspectiveProjection(worldFromModel * point).data());
            };
            // Only while the samples do not fill the row do their numbers equal the counts that
            // place the edges; the sum `before` below relies on that.
            ASSERT_LT(list.mNofValidPoints, columns);

            int before = 0;
            for (const auto& numbered : edgesByNumber(list, *small)) {
                const VisContourSamplePts::Edge* edge = numbered.second;  // a lambda cannot capture a binding
                SCOPED_TRACE(testing::Message() << "target " << target << ", edge " << numbered.first);
                // The edge's points are pointers into `mPoints`, so their offset from its start is
                // the column.
                const auto column = [&](std::size_t j) { return edge->points[j] - list.mPoints.data(); };
                expectFirstColumnAtShare(column(0), before, list.mNofValidPoints, columns);

                // A sample is the point of the edge in the pixel that holds its candidate, and an edge's
                // samples are consecutive candidates. So they run from its start towards its end, two may
                // share a pixel, and the first and the last are one step apart per sample after the first,
                // but for the pixels they lie in.
                const cv::Vec2d start = pixelOf(edge->start);
                // Positions are measured along the projected edge from its start, which turns
                // order and spacing into comparisons of single numbers.
                const cv::Vec2d direction = cv::normalize(pixelOf(edge->end) - start);
                const auto along = [&](std::size_t j) {
                    return (cv::Vec2d(edge->points[j]->screenPoint.data()) - start).dot(direction);
                };
                for (std::size_t j = 1; j < edge->points.size(); ++j) {
                    EXPECT_EQ(column(j), column(0) + static_cast<std::ptrdiff_t>(j));
                    EXPECT_GE(along(j), along(j - 1));
                }
                const std::size_t last = edge->points.size() - 1;
                // Each end may be off by part of a pixel, because a sample snaps to the pixel of
                // its candidate. Comparing the whole run instead of single steps keeps that error
                // from adding up.
                EXPECT_NEAR(along(last) - along(0),
                            last * candidateStepPixels(start, pixelOf(edge->end), image), 1.5);
                before += static_cast<int>(edge->points.size());
            }
        }
    }
}

TEST_F(Visibility, ATargetWithMoreSamplesThanColumnsSqueezesItsEdgesIntoTheRow) {
    // Two squares with diagonal edges. Such an edge covers fewer pixels than it has candidates a pixel apart,
    // so in a row of 375 columns they stay a pixel apart although they do not fit, and a sampling with room
    // for all of them counts them.
    stage.removeTargets();
    // An edge of 110 pixels at 45 degrees spans 77.8 pixels each way. By `candidateStepPixels`
    // that makes 117 intervals and a step of 1.13 pixels, so about 97 candidates per edge and some
    // 390 per square, just more than 375.
    models::ObjModel* square = stage.addModel(examples::sheet(110, 110), core::cvdata::Pose2d());
    stage.place(square, {-150, 0, 0, 0, 45});
    stage.place(square, {150, 0, 0, 0, 40});
    Check check(stage);
    check.setParameter<int>(VisibilityCheck::MAX_SAMPLE_POINTS, 640);
    check.init();
    check.resample();
    // The counts are copied out as numbers, because the sampling with 375 columns replaces the
    // edges they are read from.
    std::vector<std::map<std::size_t, int>> counts(stage.states.size());
    for (std::size_t target = 0; target < stage.states.size(); ++target) {
        for (const auto& [number, edge] : edgesByNumber(*check.sampleLists()[target], *square)) {
            counts[target][number] = static_cast<int>(edge->points.size());
        }
    }

    check.setParameter<int>(VisibilityCheck::MAX_SAMPLE_POINTS, 375);
    check.resample();
    for (std::size_t target = 0; target < stage.states.size(); ++target) {
        const VisContourSamplePts& list = *check.sampleLists()[target];
        int total = 0;
        for (const auto& [number, count] : counts[target]) {
            total += count;
        }
        // Makes sure that the expected columns are rounded down, the case this test is about.
        ASSERT_GT(total, 375);
        const auto edges = edgesByNumber(list, *square);
        ASSERT_EQ(edges.size(), counts[target].size());  // no edge loses all its columns to the next one

        int before = 0;
        for (const auto& [number, edge] : edges) {
            SCOPED_TRACE(testing::Message() << "target " << target << ", edge " << number);
            expectFirstColumnAtShare(edge->points[0] - list.mPoints.data(), before, total, 375);
            // The sum uses the counts from the wide row. The squeezed edges have fewer samples,
            // and adding those up would give the wrong shares.
            before += counts[target].at(number);
        }
    }
}

TEST_F(Visibility, WarpScreenFollowsANewPoseOnlyWhenAsked) {
    Check check(stage);
    check.init();
    check.sample();
    VisContourSamplePts& list = *check.sampleLists()[0];
    const std::vector<cv::Vec2d> sampled = check.pixels();
    const auto moved = examples::posedState(*cube, stage.warp, {30, 10, 450, 30, 25, 20});
    // The list still counts as up to date here, so the new pose must have no effect on the pixels.
    check.warpScreen(moved, 0);
    EXPECT_EQ(check.pixels(), sampled);

    list.mUpToDate = false;
    check.warpScreen(moved, 0);
    EXPECT_TRUE(list.mUpToDate);
    const auto project = [&](const math::Vector4& point) {
        return cv::Vec2d(
            stage.cameras[0].perspectiveProjection(moved->pose()->mPartTransforms[0] * point).data());
    };
    for (const auto& edge : list.mEdges) {
        // The normal is the edge's direction in the image turned by a quarter: a direction of (1,
        // 0) gives the normal (0, 1).
        const cv::Vec2d along = cv::normalize(project(edge.end) - project(edge.start));
        EXPECT_LT(cv::norm(cv::Vec2d(edge.normal.data()) - cv::Vec2d(-along[1], along[0])), 1e-9);
        for (const auto* point : edge.points) {
            EXPECT_LT(cv::norm(cv::Vec2d(point->screenPoint.data()) - project(point->modelPoint)), 1e-9);
        }
    }

    // With both ends in one point the edge has no direction in the image. The normal must then
    // keep its last value instead of becoming NaN through a division by zero.
    VisContourSamplePts::Edge& endOn = list.mEdges[0];
    const cv::Vec2d normal(endOn.normal.data());
    endOn.end = endOn.start;
    list.mUpToDate = false;
    check.warpScreen(moved, 0);
    EXPECT_EQ(cv::Vec2d(endOn.normal.data()), normal);

    // There is one target, so index 1 is the first one too high, and a negative index must be
    // refused as well.
    EXPECT_THROW_MESSAGE(check.warpScreen(moved, 1), ModelProjectionException,
                         "ERROR: Too high index for the sampled feature vector!");
    EXPECT_THROW(check.warpScreen(moved, -1), ModelProjectionException);
}

TEST_F(Visibility, TheNumberOfSamplesMayChangeAfterInit) {
    Check check(stage);
    // Starting with a single sample means that what `init` sets up cannot already be large enough
    // for the later counts. They go up and down to catch buffers that only fit one direction of
    // change.
    check.setParameter<int>(VisibilityCheck::MAX_SAMPLE_POINTS, 1);
    check.init();
    for (const int count : {500, 1, 40, 640}) {
        check.setParameter<int>(VisibilityCheck::MAX_SAMPLE_POINTS, count);
        const VisContourSamplePts& list = check.resample();
        EXPECT_EQ(static_cast<int>(list.mPoints.size()), count);
        // For a count of 1 the bound is 0.7, so the only sample must be valid; for 500 it asks for
        // at least 350.
        EXPECT_GE(list.mNofValidPoints, 0.7 * count);
    }
}

TEST_F(Visibility, WhatDoesNotFitThrowsBeforeAnyChange) {
    // The image sets the limits: each target takes one of its 16 rows and each sample one of its
    // 24 columns.
    Stage tiny({{24, 16, 30.0}});
    models::ObjModel* known = tiny.addModel(examples::cube(100), RigidPose3d());
    models::ObjModel* fine = tiny.addModel(examples::sphere(50, 16, 16), RigidPose3d());
    Check check(tiny);
    // This model is added after the check was constructed, so the check does not know its shape,
    // which is number 2 after `known` and `fine`.
    models::ObjModel* unseen = tiny.addModel(examples::cube(100), RigidPose3d());
    const auto sample = [&](models::ObjModel* model, int targets, int samples) {
        tiny.removeTargets();
        while (targets-- > 0) {
            tiny.place(model, {0, 0, 400, 25, 35, 8});
        }
        check.setParameter<int>(VisibilityCheck::MAX_SAMPLE_POINTS, samples);
        check.sample();
    };
    EXPECT_THROW_MESSAGE(sample(known, 1, 10), ModelProjectionException, HasSubstr("not been initialised"));
    check.init();
    // Sixteen targets with 24 samples use up both limits exactly and must still work. The result
    // is what each refused call below has to leave in place.
    sample(known, 16, 24);
    const std::vector<cv::Vec2d> before = check.pixels();
    ASSERT_FALSE(before.empty());

    // 17 targets and 25 samples are one too many each, and 0 samples is one too few. 200 targets
    // exceed the rows as well, so their message also shows which of the two conditions is tested
    // first.
    const std::tuple<models::ObjModel*, int, int, const char*> cases[] = {
        {known, 200, 10, "ERROR: too many states for contour sampling!"},
        {known, 17, 10, "more states than image rows"},
        {known, 1, 25, "number of sample points"},
        {known, 1, 0, "number of sample points"},
        {fine, 1, 10, "too many edges"},
        {unseen, 1, 10, "shape 2"}};
    for (const auto& c : cases) {
        EXPECT_THROW_MESSAGE(sample(std::get<0>(c), std::get<1>(c), std::get<2>(c)), ModelProjectionException,
                             HasSubstr(std::get<3>(c)));
        EXPECT_EQ(check.pixels(), before);
        // Index 15 exists only if all sixteen lists of the last good sampling are still there,
        // whatever number of targets the refused call had.
        EXPECT_TRUE(check.sampleLists().at(15)->mUpToDate);
        EXPECT_EQ(glInteger(GL_FRAMEBUFFER_BINDING_EXT), 0);
    }

    // The last case left one state and one model, so an empty set of lists does not match, and
    // neither does an empty set of states.
    VisibilityCheck::SampleLists lists;
    EXPECT_THROW_MESSAGE(check.copyContourPointDataToCpu(tiny.states, tiny.stateModels, lists),
                         ModelProjectionException,
                         "ERROR: state and feature vectors must have the same size!");
    EXPECT_THROW_MESSAGE(check.copyContourPointDataToCpu({}, tiny.stateModels, lists),
                         ModelProjectionException,
                         "ERROR: state and object model vectors must have the same size!");
}

TEST_F(Visibility, ATargetThatCannotBeSeenHasNoSamplesAndLeavesTheOthersAlone) {
    examples::Mesh cloud = examples::cube(100);
    cloud.polygons.clear();
    // The model has vertices but no faces. It is added before the check is constructed, as the
    // check refuses shapes it does not know.
    models::ObjModel* faceless = stage.addModel(cloud, RigidPose3d());
    Check check(stage);
    check.init();
    // The number of samples the cube gets with no other target around is the measure for the
    // second target below.
    const int alone = check.resample().mNofValidPoints;

    const std::tuple<const char*, models::ObjModel*, math::Vector> cases[] = {
        {"no faces", faceless, {0, 0, 300, 0, 0, 0}},
        {"behind the camera", cube, {0, 0, -400, 25, 35, 8}},
        {"beside the camera", cube, {300, 0, 0, 25, 35, 8}},
        {"far to the side", cube, {1e30, 0, 400, 25, 35, 8}},
        {"far away", cube, {0, 0, 1e9, 25, 35, 8}},
        {"infinitely far away", cube, {0, 0, HUGE_VAL, 25, 35, 8}},
        {"no position", cube, {NAN, 0, 400, 25, 35, 8}},
        {"no depth", cube, {0, 0, NAN, 25, 35, 8}},
        {"no orientation", cube, {0, 0, 400, NAN, 35, 8}}};
    for (const auto& [what, model, pose] : cases) {
        SCOPED_TRACE(what);
        stage.removeTargets();
        stage.place(model, pose);
        // The cube that can be seen comes second, so a target without samples in the first row
        // must not shift or clear the row after it.
        stage.place(cube, {10, -5, 400, 25, 35, 8});
        EXPECT_EQ(check.resample().mNofValidPoints, 0);
        // The cube now fills another row, so its count may differ by a few samples, but none of
        // its nine edges may be lost.
        EXPECT_NEAR(check.sampleLists()[1]->mNofValidPoints, alone, 5);
        EXPECT_EQ(check.sampleLists()[1]->mEdges.size(), 9u);
    }
}

TEST_F(Visibility, NormalsOnTheOutlinePointOutwardsIn3dAndInwardsIn2d) {
    models::ObjModel* sheet = stage.addModel(examples::sheet(200, 120), core::cvdata::Pose2d());
    Check check(stage);
    check.setParameter<bool>(VisibilityCheck::SILHOUETTE_EDGES_ONLY, true);
    check.init();
    // Both shapes cover the image centre and have a convex outline, so a normal points outwards if
    // its product with the vector from the centre is positive. One sample per edge is enough to
    // tell.
    const auto countOutwardNormals = [&] {
        const auto& edges = check.resample().mEdges;
        return std::count_if(edges.begin(), edges.end(), [](const auto& edge) {
            const cv::Vec2d fromCentre =
                cv::Vec2d(edge.points.at(0)->screenPoint.data()) - cv::Vec2d(320, 240);
            return fromCentre.dot(cv::Vec2d(edge.normal.data())) > 0;
        });
    };
    EXPECT_EQ(countOutwardNormals(), 6);

    stage.removeTargets();
    stage.place(sheet, {0, 0, 0, 0, 20});
    EXPECT_EQ(countOutwardNormals(), 0);
    // Without this, the count of 0 outward normals would also be reached if no edge had been
    // found.
    EXPECT_EQ(check.sampleLists()[0]->mEdges.size(), 4u);
}

TEST_F(Visibility, TheInstalledShaderFilesGiveTheSameSamples) {
    const TempDir folder;
    // The shader files are looked up by bare name, so they are copied into the folder that the
    // test works in.
    std::filesystem::copy(VELNOR_SHADER_DIR, ".");
    for (const bool silhouetteOnly : {false, true}) {
        std::vector<cv::Vec2d> pixels[2];
        for (const bool fromFiles : {false, true}) {
            Stage own;  // with a registry that has no programs yet
            own.place(own.addModel(examples::step(100), RigidPose3d()), {0, -8, 400, 25, 35, 8});
            Check check(own);
            check.setParameter<bool>(VisibilityCheck::SHADERS_FROM_FILES, fromFiles);
            check.setParameter<bool>(VisibilityCheck::SILHOUETTE_EDGES_ONLY, silhouetteOnly);
            // The message about an attached shader must appear exactly when the files are used.
            // Otherwise both runs could use the built-in shaders and agree without testing the
            // files.
            EXPECT_EQ(testing::Value(outputOf([&] { check.init(); }),
                                     HasSubstr("Attached shader: featureEdgesStage5.frag")),
                      fromFiles);
            check.sample();
            pixels[fromFiles] = check.pixels();
        }
        // Two empty results would be equal too, so a minimum number of samples is required first.
        EXPECT_GT(pixels[0].size(), 140u);
        EXPECT_EQ(pixels[0], pixels[1]);
    }
}

TEST_F(Visibility, InitNamesAMissingFileOrAProgramThatDoesNotLinkAndCanBeRepeated) {
    const TempDir folder;
    std::filesystem::copy(VELNOR_SHADER_DIR, ".");
    std::filesystem::remove("featureEdgesStage3.frag");
    Check check(stage);
    check.setParameter<bool>(VisibilityCheck::SHADERS_FROM_FILES, true);
    EXPECT_THROW_MESSAGE(check.init(), ModelProjectionException, HasSubstr("featureEdgesStage3.frag"));
    // A failed `init` must leave the check uninitialised, so that sampling throws instead of
    // running with some of the programs missing.
    EXPECT_THROW(check.sample(), ModelProjectionException);

    // A shader without `main` can be compiled, so the mistake only shows when the program is
    // linked.
    writeFile("featureEdgesStage3.frag", "void notMain() {}");
    EXPECT_THROW_MESSAGE(check.init(), ModelProjectionException,
                         HasSubstr("featureEdgesStage3.vert does not link"));

    // After two failures the same check must still come up with the built-in shaders, and a second
    // `init` on top of a successful one must do no harm.
    check.setParameter<bool>(VisibilityCheck::SHADERS_FROM_FILES, false);
    check.init();
    check.init();
    EXPECT_EQ(check.resample().mEdges.size(), 9u);
}

TEST_F(Visibility, AShaderFileThatIsAFifoEndsInitWithoutWaitingForAWriter) {
    const TempDir folder;
    std::filesystem::copy(VELNOR_SHADER_DIR, ".");
    std::filesystem::remove("featureEdgesStage1.vert");
    // Opening a FIFO for reading normally blocks until someone opens it for writing, which nobody
    // does here. A plain read would therefore hang the test.
    ASSERT_EQ(mkfifo("featureEdgesStage1.vert", 0600), 0);
    Check check(stage);
    check.setParameter<bool>(VisibilityCheck::SHADERS_FROM_FILES, true);
    EXPECT_EXIT(check.init(), testing::ExitedWithCode(255),
                "ERROR: Could not load shader file: featureEdgesStage1.vert");
}

TEST_F(Visibility, WithoutIntegerTexturesTheProcessEnds) {
    setenv("MESA_EXTENSION_OVERRIDE", "-GL_EXT_texture_integer", 1);  // read when the child opens its context
    Check check(stage);
    // EXPECT_EXIT runs the call in a child process, so the exit ends only the child and the test
    // program goes on.
    EXPECT_EXIT(check.prepareSampleVisContourPointFBO(), testing::ExitedWithCode(255),
                "ERROR: GL_EXT_texture_integer not available or GLEW >= 1.4.0 required!");
    // The variable is removed again so that contexts opened by later tests keep the extension.
    unsetenv("MESA_EXTENSION_OVERRIDE");
}

TEST_F(Visibility, TheDebugOutputShowsEdgesAndOtherTargetsInTheWindow) {
    // The front face of this cube lies at depth 450 and spans x from 110 to 210, which is about
    // column 467 to 600. Pixel (530, 240), which is read below, is well inside it.
    stage.place(cube, {160, 0, 500, 0, 0, 0});
    Check check(stage);
    check.init();
    const auto& edge = check.resample().mEdges.at(0);
    check.sampleContourDebugOutput();

    const auto colourAt = [](double x, double y) {
        cv::Vec4b rgba;
        glReadBuffer(GL_BACK);
        const core::gl::PixelStoreGuard pixelStore;
        // OpenGL counts rows from the bottom and the samples count them from the top, so in an
        // image of 480 rows, row 5 is read as 474.
        glReadPixels(static_cast<int>(x), 479 - static_cast<int>(y), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.val);
        return cv::Vec3b(rgba.val);
    };
    EXPECT_EQ(colourAt(5, 5), cv::Vec3b(0, 0, 255));
    EXPECT_EQ(colourAt(530, 240), cv::Vec3b(0, 255, 0));
    // A sample from the middle of the edge keeps away from the corners, where other edges meet it.
    const math::Vector2& middle = edge.points[edge.points.size() / 2]->screenPoint;
    EXPECT_NEAR(colourAt(middle[0], middle[1])[0], 128, 20);
}

TEST_F(Visibility, PointQueryTellsTheCubesHiddenCorner) {
    GLRenderer renderer(&stage.warp, &stage.scene);
    // The cube is drawn into the window first, so that the query has a picture in which its near
    // faces cover the far corner.
    renderer.drawObjects(stage.states, stage.stateModels, 0, stage.links, GLRenderer::DRAW_NOTHING,
                         GLRenderer::HIDDEN_REMOVED, GLRenderer::DRAW_TO_WINDOW, nullptr, nullptr);
    const auto& points = cube->mShapeAppearance->mPoints;
    std::vector<bool> visible;
    // Eight corners with three faces each make 24 points, and the hidden corner accounts for three
    // of them, which leaves 21. The check was never initialised, so a point query must work
    // without `init`.
    EXPECT_EQ(Check(stage).pointQuery(0, points, visible), 21);  // every corner is there once per face
    ASSERT_EQ(visible.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(visible[i], cv::Vec3d(points[i]->mPosition.data()) != cv::Vec3d(-50, 50, 50));
    }
}

}  // namespace
}  // namespace velnor::tests
