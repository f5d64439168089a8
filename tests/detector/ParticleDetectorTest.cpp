#include <algorithm>
#include <cmath>
#include <functional>

#include <opencv2/imgproc.hpp>

#include <velnor/detector/ParticleDetector.h>
#include <velnor/platform/corebase/Pose2d.h>

#include "common/Shapes.h"
#include "support/Capture.h"
#include "support/Images.h"

namespace velnor::tests {
namespace {

using core::cvdata::Pose2d;
using detector::DetectorException;
using detector::ParticleDetector;
using models::TargetList;
using ::testing::DoubleEq;
using ::testing::Each;
using ::testing::ElementsAre;

/// Rates a state by the pixel to which its origin projects.
struct PixelLikelihood : modalities::Likelihood {
    explicit PixelLikelihood(const modelprojection::Warp& cameraModel) : warp(cameraModel) {}

    // Column 160 is the middle of the fixture's image, and a pose shifted by -100 in x lands in
    // column 60.
    cv::Point2d pixelOf(const core::State& state) const {
        math::Vector2 pixel;
        warp.warpPoint(*state.pose(), {}, pixel, nullptr, 0, 0);
        return {pixel[0], pixel[1]};
    }
    double annealing() const { return getParameter<double>(ANNEALING); }

    // The slot is a particle index: one call rates that particle of every target. The number of
    // calls is therefore layers times particles, however many targets there are, and several tests
    // count on this.
    void implicitModel(TargetList& targets, int slot) override {
        annealings.push_back(annealing());
        for (const auto& target : targets) {
            target->mLikelihoods[slot] = rate(pixelOf(*target->mCurrentStates[slot]));
        }
    }
    void resizeImplicitMeasurements(int count) override { measurements = count; }
    void setMaxNoTargets(unsigned int count) override { maxTargets = count; }

    // Only a reference is held, so the warp must outlive the likelihood.
    const modelprojection::Warp& warp;
    // By default the rate is the column itself, so a particle's weight is proportional to its x
    // and easy to recompute.
    std::function<double(cv::Point2d)> rate = [](cv::Point2d pixel) { return pixel.x; };
    std::vector<double> annealings;  ///< one per call
    int measurements = 0;
    unsigned int maxTargets = 0;
};

class ParticleDetection : public ::testing::Test {
protected:
    ParticleDetection() {
        // The ranges are full widths about the image centre: 300 columns reach from 10 to 310 in
        // an image of 320. The three other pose values start without spread.
        param.initRange = {300, 220, 0, 0, 0};
        model->addNewTargets(1, carriers);
    }

    // Builds a new detector from the current parameters but reuses the carriers, whose particles
    // are spread afresh. The reference returned is good until the next call.
    ParticleDetector& initialized() {
        detector = std::make_unique<ParticleDetector>(&likelihood, &warp, 0, models, &param);
        EXPECT_EQ(detector->initialize(carriers), 0);
        return *detector;
    }

    TargetList detect() {
        // The output list starts out filled, so an empty result shows that the detector replaces
        // what it is given.
        TargetList found = carriers;
        detector->detect(image, carriers, found);
        return found;
    }

    /// Where the particles of a carrier project, as columns of the image.
    std::vector<double> particleColumns(int carrier = 0) const {
        std::vector<double> columns;
        for (const auto& particle : *carriers[carrier]->mStateVec) {
            columns.push_back(likelihood.pixelOf(*particle).x);
        }
        return columns;
    }

    // Members are initialised in the order of declaration, and the camera list, the warp, the
    // model list and the likelihood each need one declared before them. Keep this order.
    input::ImageSensor camera{320, 240, 400.0};
    std::vector<input::ImageSensor*> cameras{&camera};
    modelprojection::Warp warp{cameras};
    std::unique_ptr<models::ObjModel> model = examples::makeModel(0, examples::sheet(30, 30), Pose2d());
    models::ModelList models{model.get()};
    PixelLikelihood likelihood{warp};
    ParticleDetector::Param param;
    std::unique_ptr<ParticleDetector> detector;
    FilledImage image{320, 240, Image::GREYSCALE};
    TargetList carriers;
};

class DiscSearch : public ParticleDetection, public ::testing::WithParamInterface<std::vector<cv::Point>> {};

TEST_P(DiscSearch, FindsEveryDiscWithinTwoPixelsInNearlyAllRuns) {
    const std::vector<cv::Point>& discs = GetParam();
    for (const cv::Point& centre : discs) {
        cv::circle(image.mat(), centre, 15, 255, cv::FILLED);
    }
    // The conversion to float makes a copy, so the blur below leaves the image itself unchanged.
    cv::Mat_<float> nearness = image.mat();
    // The blur gives each disc a slope that reaches well beyond its edge, so that particles some
    // way off still rate better the nearer they are.
    cv::GaussianBlur(nearness, nearness, {}, 15);
    nearness /= cv::norm(nearness, cv::NORM_INF);
    // Taking a cv::Point rounds the projected position to a whole pixel. Diffusion can carry
    // particles out of the image, where reading the matrix would be invalid, so those are rated
    // zero.
    likelihood.rate = [&](cv::Point pixel) {
        const bool inside = cv::Rect({}, nearness.size()).contains(pixel);
        // The exponent grows as the annealing falls, which sharpens the peaks layer by layer: a
        // nearness of 0.5 rates 0.71 at annealing 1, but 0.49 at annealing 0.49.
        return inside ? std::pow(nearness(pixel), 0.5 / likelihood.annealing()) : 0.0;
    };
    // The discs compete for the particles: of 300 in all, one disc keeps too few in some runs.
    param.nParticles = 300 * static_cast<int>(discs.size());
    param.noiseVariance = 6.0;

    int successes = 0;
    for (unsigned int seed = 0; seed < 100; ++seed) {
        // With a fixed seed for each run, the hundred runs are repeatable and the count of
        // successes does not vary by chance.
        model->mDynamics->seed(seed);
        // The likelihood outlives the detector, and the first layer uses the annealing it finds.
        // Without this reset, each run after the first would start with the value left by the one
        // before.
        likelihood.setParameter<double>(PixelLikelihood::ANNEALING, 1.0);
        initialized();
        const TargetList found = detect();
        const auto wasFound = [&](cv::Point2d disc) {
            return std::any_of(found.begin(), found.end(), [&](const auto& target) {
                return cv::norm(likelihood.pixelOf(*target->mEstimate) - disc) <= 2.0;
            });
        };
        // The number of targets must match as well, so a stray extra cluster fails the run even
        // when every disc was found.
        successes += found.size() == discs.size() && std::all_of(discs.begin(), discs.end(), wasFound);
    }
    // The exact count goes into the test report, where a decline can be seen before it falls below
    // the limit.
    RecordProperty("successes", successes);
    EXPECT_GE(successes, 95);
}

INSTANTIATE_TEST_SUITE_P(OneAndTwo, DiscSearch,
                         ::testing::Values(std::vector<cv::Point>{{210, 70}},
                                           std::vector<cv::Point>{{70, 160}, {240, 80}}));

TEST_F(ParticleDetection, InitializeSpreadsEqualParticlesOverTheRange) {
    initialized();
    const std::vector<double> columns = particleColumns();
    ASSERT_EQ(columns.size(), 300u);
    // The range covers columns 10 to 310. Among 300 even draws, the chance that none falls into
    // the outermost 10 columns of one end is about (29/30)^300, or 0.00004.
    EXPECT_NEAR(*std::min_element(columns.begin(), columns.end()), 15, 5);
    EXPECT_NEAR(*std::max_element(columns.begin(), columns.end()), 305, 5);
    EXPECT_THAT(carriers[0]->mWeights, Each(DoubleEq(1.0 / 300)));
}

TEST_F(ParticleDetection, RangeAndNoiseGoToTheFirstModelAndEachTargetMovesByItsOwn) {
    // This model is not in the list given to the detector; only its target joins the carriers. The
    // parameters for range and noise must therefore leave it alone.
    const auto other = examples::makeModel(1, examples::sheet(30, 30), Pose2d());
    other->mDynamics->setInitialCentre(math::Vector{-100, 0, 0, 0, 0});  // column 60, with no range or noise
    other->addNewTargets(1, carriers);
    param.noiseVariance = 100;
    param.nLayers = 2;
    initialized();
    const auto columnRange = [&](int carrier) {
        const std::vector<double> columns = particleColumns(carrier);
        const auto [least, most] = std::minmax_element(columns.begin(), columns.end());
        return cv::Vec2d(*least, *most);
    };
    const cv::Vec2d still(60, 60);
    EXPECT_LT(cv::norm(columnRange(1) - still), 1e-9);
    EXPECT_GT(columnRange(0)[1] - columnRange(0)[0], 250);

    detect();
    EXPECT_LT(cv::norm(columnRange(1) - still), 1e-9);
    // Resampling may have drawn the particles together by now, so a much smaller spread than at
    // the start is enough to show that the noise acts on this target.
    EXPECT_GT(columnRange(0)[1] - columnRange(0)[0], 10);
}

TEST_F(ParticleDetection, ResamplesAtEvenlySpacedThresholds) {
    // Slot k receives the first particle whose running sum of weights reaches (k + 0.5) / n. For
    // 0.25, 0.25, 0.5 the sums are 0.25, 0.5 and 1, and the thresholds 1/6, 1/2 and 5/6 choose
    // particles 0, 1 and 2.
    const std::pair<std::vector<double>, std::vector<int>> cases[] = {
        {{0.5, 0.5, 0, 0}, {0, 0, 1, 1}},
        {{0.25, 0.25, 0.5}, {0, 1, 2}},   // a threshold equal to a sum stays
        {{0, 0.45, 0, 0}, {1, 1, 3, 3}},  // what the weights do not reach goes to the last
        {{0, 0}, {1, 1}}};
    for (const auto& [weights, survivors] : cases) {
        param.nParticles = static_cast<int>(weights.size());
        initialized();
        const std::vector<double> before = particleColumns();
        // The weights are set after initialized(), which would otherwise replace them with equal
        // ones.
        carriers[0]->mWeights = weights;
        detector->resample(carriers);

        for (std::size_t k = 0; k < survivors.size(); ++k) {
            // The comparison is exact because resampling only copies particles; moving them is the
            // work of the diffusion.
            EXPECT_EQ(particleColumns()[k], before[survivors[k]]);
        }
        EXPECT_THAT(carriers[0]->mWeights, Each(DoubleEq(1.0 / param.nParticles)));
    }
}

TEST_F(ParticleDetection, AnnealingFallsByLayerAndCarriesOver) {
    param.nParticles = 1;
    param.nLayers = 3;
    model->addNewTargets(1, carriers);  // evaluated in the same calls
    initialized();
    detect();
    detect();
    // The first layer takes the annealing as it stands, and layer n after it uses 0.7^n, counting
    // from zero. Three layers leave 0.7^3 = 0.343 behind, so the second detection starts with that
    // before it returns to 0.7 and 0.49.
    EXPECT_THAT(likelihood.annealings, ElementsAre(1.0, DoubleEq(0.7), DoubleEq(0.49), DoubleEq(0.343),
                                                   DoubleEq(0.7), DoubleEq(0.49)));
}

TEST_F(ParticleDetection, ClustersAreWeightedByTheFirstTargetsLikelihood) {
    param.nParticles = 2;
    // The bandwidth is far wider than the image, so both particles always fall into one cluster.
    param.msBandwidth = 1000;
    param.msKernelType = math::CV::MS_UNIFORM;  // so that the one mode is the weighted mean
    param.noiseVariance = 100;  // so that the particles are weighed where the diffusion took them
    model->addNewTargets(1, carriers);
    for (const int layers : {0, -1, 1}) {  // without a layer, with the equal weights of initialize()
        param.nLayers = layers;
        initialized();
        const std::vector<double> initial = particleColumns();
        const TargetList found = detect();

        const std::vector<double> x = particleColumns();
        if (layers < 1) {
            EXPECT_EQ(x, initial) << "the particles are clustered as they are, without diffusion";
        }
        ASSERT_EQ(found.size(), 1u);
        // A layer weighs each particle by its column, so columns 100 and 200 would give (100 * 100
        // + 200 * 200) / 300 = 166.7. Without a layer the weights stay equal and the result is the
        // plain mean, 150.
        EXPECT_NEAR(likelihood.pixelOf(*found[0]->mEstimate).x,
                    layers > 0 ? (x[0] * x[0] + x[1] * x[1]) / (x[0] + x[1]) : (x[0] + x[1]) / 2, 1e-9)
            << layers;
    }
    EXPECT_EQ(likelihood.annealings.size(), 2u);  // the one layer, a call per particle index
    // The second carrier gets weights from its own columns, although the one cluster found was
    // computed from the first carrier alone.
    const std::vector<double> x = particleColumns(1);
    EXPECT_THAT(carriers[1]->mWeights,
                ElementsAre(DoubleEq(x[0] / (x[0] + x[1])), DoubleEq(x[1] / (x[0] + x[1]))));
}

using PoseData = cv::Vec<double, 5>;

struct Mode {
    PoseData at;
    // The summed weights of the samples whose climb ended here.
    double weight;
};

/// The modes of the density of the weighted samples, under a Gaussian kernel: each sample climbs by mean
/// shift until it stands still, and climbs that end within half a bandwidth are one mode. The heaviest first.
std::vector<Mode> gaussianModes(const std::vector<PoseData>& samples, const std::vector<double>& weights,
                                double bandwidth) {
    // One mean-shift step: the mean of all samples, each counted by its weight and its closeness.
    // A sample one bandwidth away counts with exp(-0.5) = 0.61 of its weight.
    const auto meanAround = [&](const PoseData& at) {
        PoseData sum;
        double total = 0.0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double pull = weights[i] * std::exp(-0.5 * cv::norm(samples[i], at, cv::NORM_L2SQR) /
                                                      (bandwidth * bandwidth));
            sum += pull * samples[i];
            total += pull;
        }
        return sum / total;
    };
    std::vector<Mode> modes;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        PoseData at = samples[i];
        // The climb goes on to far smaller steps than the 0.001 allowed in the comparison, so the
        // error of this reference does not matter there.
        for (PoseData step = meanAround(at) - at; cv::norm(step) > 1e-10; step = meanAround(at) - at) {
            at += step;
        }
        const auto near = [&](const Mode& mode) { return cv::norm(mode.at, at) < 0.5 * bandwidth; };
        // A climb that ends at a known mode adds its sample's weight to it. Otherwise a mode of
        // weight zero is appended first, so both cases share the same addition.
        const auto same = std::find_if(modes.begin(), modes.end(), near);
        (same != modes.end() ? *same : modes.emplace_back(Mode{at, 0.0})).weight += weights[i];
    }
    // The caller compares modes and found targets index by index, so this order must match the
    // detector's.
    std::sort(modes.begin(), modes.end(), [](const Mode& a, const Mode& b) { return a.weight > b.weight; });
    return modes;
}

PoseData poseData(core::State& state) {
    math::Vector data(5);
    state.pose()->getData(data);
    return PoseData(data.data());
}

TEST_F(ParticleDetection, ClusterCentresAreTheModesOfTheWeightedParticles) {
    // A Gaussian hill, 1 at its peak and with a standard deviation of 10 pixels.
    const auto bump = [](cv::Point2d pixel, cv::Point2d peak) {
        return std::exp(-0.5 * std::pow(cv::norm(pixel - peak) / 10.0, 2));
    };
    likelihood.rate = [&](cv::Point2d pixel) {
        // The peaks are about 131 pixels apart, more than four bandwidths of 30, so they cannot
        // merge into one mode.
        const double value = bump(pixel, {90, 120}) + 0.6 * bump(pixel, {220, 100});
        return std::pow(value, 0.5 / likelihood.annealing());
    };
    param.nLayers = 4;
    param.noiseVariance = 4.0;
    model->mDynamics->seed(3);
    initialized();
    const TargetList found = detect();

    // The last layer is not resampled: its particles and weights are the ones clustered.
    std::vector<PoseData> particles;
    for (const auto& particle : *carriers[0]->mStateVec) {
        particles.push_back(poseData(*particle));
    }
    // The test leaves msBandwidth unset, so it also fails if the default value changes.
    constexpr double kDefaultBandwidth = 30.0;  // what the configuration promises
    const std::vector<Mode> modes = gaussianModes(particles, carriers[0]->mWeights, kDefaultBandwidth);
    ASSERT_EQ(found.size(), modes.size());
    // With a single mode the comparison would say nothing about separating clusters or about their
    // order.
    ASSERT_GE(found.size(), 2u);
    for (std::size_t k = 0; k < modes.size(); ++k) {  // the clustering stops at steps below 0.001
        EXPECT_LT(cv::norm(poseData(*found[k]->mEstimate), modes[k].at), 0.001)
            << k << ": " << poseData(*found[k]->mEstimate) << " instead of " << modes[k].at << ", weight "
            << modes[k].weight;
    }
}

TEST_F(ParticleDetection, FindsNothingWithoutWeightOrWithoutAParticleCount) {
    // When every likelihood is zero, the weights have no sum to be normalised by, and the result
    // must be empty rather than a pose made of NaN.
    likelihood.rate = [](cv::Point2d) { return 0.0; };
    initialized();
    EXPECT_TRUE(detect().empty());

    likelihood.rate = [](cv::Point2d) { return 1.0; };
    param.nParticles = 0;
    // With a particle count of zero, initialize() keeps the states the target already has, so
    // seven equal weights are expected at the end.
    carriers[0]->resizeStateVec(7);
    initialized();
    EXPECT_TRUE(detect().empty());
    EXPECT_EQ(carriers[0]->mWeights, std::vector<double>(7, carriers[0]->mWeights[0]));
}

TEST_F(ParticleDetection, OneListCanBeInputAndOutputOnce) {
    // One cluster is certain with so wide a bandwidth, so the list holds exactly one target
    // afterwards.
    param.msBandwidth = 1000;
    initialized().detect(image, carriers, carriers);
    ASSERT_EQ(carriers.size(), 1u);
    EXPECT_THROW(detect(), DetectorException);  // a new target carries no particles
}

TEST_F(ParticleDetection, RefusesWhatItCannotRunOn) {
    EXPECT_THROW_MESSAGE(ParticleDetector(nullptr, &warp, 0, models, &param), DetectorException,
                         "ERROR: No likelihood has been provided to this detector!");
    // Building without parameters is allowed. The refusal comes from initialize(), because the
    // default range does not have the five values of the pose.
    detector = std::make_unique<ParticleDetector>(&likelihood, &warp, 0, models, nullptr);
    EXPECT_THROW_MESSAGE(detector->initialize(carriers), DetectorException,
                         "ERROR: size of uniform initial range values is different from the pose size!");
    // The refused call has left the target with its single state, so detect() finds no particles
    // to work on.
    EXPECT_EQ(carriers[0]->mStateVec->size(), 1u);
    EXPECT_THROW(detect(), DetectorException);

    TargetList none;
    EXPECT_THROW(initialized().initialize(none), DetectorException);
    EXPECT_THROW(detector->detect(image, carriers, none), DetectorException);
    EXPECT_THROW(detector->detect(image, none, carriers), DetectorException);
    // One target without particles is enough to have the whole list refused, although the other
    // one is initialised.
    model->addNewTargets(1, carriers);
    EXPECT_THROW(detect(), DetectorException);
    // The carriers are valid again after this, so the emptied model list is the only reason left
    // for the next refusals. It takes effect without a new detector, which therefore refers to
    // this list and holds no copy.
    carriers.pop_back();
    models.clear();
    EXPECT_THROW(detect(), DetectorException);
    EXPECT_THROW(detector->initialize(carriers), DetectorException);
    // Every refusal so far came before any particle was rated.
    EXPECT_TRUE(likelihood.annealings.empty());

    param.nParticles = -1;
    EXPECT_THROW(initialized(), DetectorException);
}

TEST_F(ParticleDetection, RefusesBandwidthsThatCannotBeSquared) {
    // The limits are those of a double: 1e-300 squared becomes zero, 1e-155 squared falls below
    // the smallest normal number (about 2.2e-308), and 2e154 squared exceeds the largest (about
    // 1.8e308).
    for (const double bandwidth : {1e-300, 1e-155, 2e154, 0.0, -30.0, double(INFINITY), double(NAN)}) {
        param.msBandwidth = bandwidth;
        EXPECT_THROW_MESSAGE(
            ParticleDetector(&likelihood, &warp, 0, models, &param), DetectorException,
            "ERROR: The mean-shift bandwidth is not positive, or too small or large to be squared!");
    }

    param.nLayers = 1;
    // The square, 1e-300, is still a normal number, so this tiny bandwidth has to be accepted.
    param.msBandwidth = 1e-150;  // every particle its own cluster
    initialized();
    const TargetList found = detect();
    EXPECT_EQ(found.size(), 300u);
    for (const auto& target : found) {
        EXPECT_TRUE(target->mEstimate->pose()->mData.isFinite());
    }
    // One layer makes one call for each of the 300 particles.
    EXPECT_EQ(likelihood.annealings.size(), 300u);
}

TEST_F(ParticleDetection, SizesReachTheLikelihood) {
    initialized().resizeImplicitMeasurements(12);
    detector->setMaxNoTargets(3);
    EXPECT_EQ(likelihood.measurements, 12);
    EXPECT_EQ(likelihood.maxTargets, 3u);
}

}  // namespace
}  // namespace velnor::tests
