/*
 * Compares the colour classifiers, two shader filters and a processor-side detector, with a
 * Gaussian mixture formula written out in density(). Random models are classified over an image
 * that holds all 65536 pairs of the first two channels, so that the accepted region can be
 * compared pair by pair. The filters keep looking at the models they were given, so several tests
 * change a model after construction and run the same filter again. The remaining tests cover ties,
 * unsupported model sizes and images that do not fit.
 */
#include <cmath>
#include <set>

#include <velnor/core/Exception.h>
#include <velnor/cvprocess/ColourDetector.h>
#include <velnor/cvprocess/gpuStdShaders/ColorGMM.h>
#include <velnor/cvprocess/gpuStdShaders/ColorGMM2.h>

#include "support/Capture.h"
#include "support/GlTest.h"
#include "support/Images.h"

namespace velnor::tests {
namespace {

using core::cvdata::GM;
using core::cvdata::TextureGpu;
using cvprocess::ColorGMM2;
using cvprocess::ColourDetector;
using Model = core::cvdata::ColorGMM;

/// Tilted Gaussians all over the colour plane, with weights that do not sum to 1.
Model randomModel(int components, int seed) {
    cv::RNG random(seed);
    Model model(components, 2);
    for (const auto& component : model.mixture) {
        const double a = random.uniform(40.0, 400.0);
        const double c = random.uniform(40.0, 400.0);
        // The correlation stays within 0.8, so the determinant is at least 0.36 * a * c and the
        // matrix can be inverted. With a = c = 100 and b = 60 the determinant is 6400.
        const double b = random.uniform(-0.8, 0.8) * std::sqrt(a * c);
        const cv::Matx22d inverse = cv::Matx22d(a, b, b, c).inv();
        for (int i = 0; i < 4; ++i) {
            component->covInv(i / 2, i % 2) = inverse(i / 2, i % 2);
        }
        component->det = static_cast<float>(a * c - b * b);
        component->mean = {random.uniform(20.0, 235.0), random.uniform(20.0, 235.0)};
        component->weight = random.uniform(0.2f, 0.9f);
    }
    return model;
}

// Sums weight * exp(-d' * covInv * d / 2) / (2 * pi * sqrt(det)) over the components, in double
// precision. A component whose determinant is zero or negative adds nothing, which also keeps the
// square root and the division defined.
double density(const Model& model, int first, int second) {
    double sum = 0.0;
    for (const auto& component : model.mixture) {
        const GM& g = *component;
        const cv::Vec2d d(first - g.mean[0], second - g.mean[1]);
        const cv::Matx22d inverse(g.covInv(0, 0), g.covInv(0, 1), g.covInv(1, 0), g.covInv(1, 1));
        if (g.det > 0) {
            sum += g.weight * std::exp(-0.5 * d.dot(inverse * d)) / (2 * CV_PI * std::sqrt(double{g.det}));
        }
    }
    return sum;
}

/// Every pair of bytes, the first as x and the second as y, with noise in the other channels.
struct AllPairs : RandomImage {
    explicit AllPairs(ColorChannels layout) : RandomImage(256, 256, layout) {
        cv::Mat pixels = mat();
        // Pixel 515 is column 3 of row 2 and so holds the pair (3, 2).
        for (int i = 0; i < 256 * 256; ++i) {
            pixels.ptr(i / 256, i % 256)[0] = i % 256;
            pixels.ptr(i / 256, i % 256)[1] = i / 256;
        }
    }
};

// The pointers last as long as the vector is not reallocated. Assigning to an element keeps them
// valid and changes what a filter sees.
std::vector<Model*> pointersTo(std::vector<Model>& models) {
    std::vector<Model*> pointers;
    pointers.reserve(models.size());
    for (Model& model : models) {
        pointers.push_back(&model);
    }
    return pointers;
}

class GpuClassifier : public GlTest {
protected:
    cv::Mat4f run(cvprocess::GpuStdShaders& filter) {
        filter.prepareExecution(source, destination);
        // Spoiling the GL state between the two calls makes execute() set up what it needs by
        // itself.
        spoilGlState();
        filter.execute();
        return texelsOf(destination, CV_32FC4);
    }

    /// Expects white, or the texel's own colour, where the model accepts it, and zero elsewhere.
    void expectAccepted(const cv::Mat4f& result, const Model& model, bool white) const {
        const cv::Mat4b colours = pairs.mat();
        int accepted = 0;
        int wrong = 0;
        for (int i = 0; i < 256 * 256; ++i) {
            const double ratio = density(model, i % 256, i / 256) / model.minP;
            const cv::Vec4f set = white ? cv::Vec4f::all(1) : cv::Vec4f(colours(i)) / 255;
            const bool right = cv::norm(result(i) - (ratio > 1 ? set : cv::Vec4f())) < 1e-6;
            accepted += ratio > 1;
            // The shader's rounding may tip a texel whose density lies within 0.01 % of the
            // threshold, so a mismatch there is not counted: a ratio of 1.00005 may go either way,
            // 1.001 may not.
            wrong += !right && std::abs(ratio - 1) > 1e-4;
        }
        EXPECT_GT(accepted, 500);
        EXPECT_EQ(wrong, 0);
    }

    AllPairs pairs{Image::RGBA};
    TextureGpu source{pairs, GL_RGBA8, GL_TEXTURE_RECTANGLE_ARB};
    TextureGpu destination{pairs, GL_RGBA32F_ARB, GL_TEXTURE_RECTANGLE_ARB};
};

TEST_F(GpuClassifier, AgreesWithTheFormulaExceptAtTheThreshold) {
    for (int components = 1; components <= 3; ++components) {
        SCOPED_TRACE(components);
        Model model = randomModel(components, components);
        cvprocess::ColorGMM::Param mask{true};
        cvprocess::ColorGMM masking(&model, &mask);
        cvprocess::ColorGMM keeping(&model, nullptr);
        expectAccepted(run(masking), model, true);
        expectAccepted(run(keeping), model, false);
    }
}

TEST_F(GpuClassifier, FollowsTheModelsValuesButKeepsItsNumberOfComponents) {
    Model model = randomModel(2, 1);
    cvprocess::ColorGMM filter(&model, nullptr);
    run(filter);

    model = randomModel(2, 2);
    model.minP = 2e-5;
    // With a determinant of 0 or -4 the first component drops out and the second decides alone.
    for (const float det : {model.mixture[0]->det, 0.0f, -4.0f}) {
        model.mixture[0]->det = det;
        expectAccepted(run(filter), model, false);
    }

    const Model twoComponents = model;
    // The third component is ignored: the filter was built for two and is still compared with that
    // pair.
    model.mixture.push_back(randomModel(1, 3).mixture[0]);
    expectAccepted(run(filter), twoComponents, false);

    model = randomModel(5, 4);
    // The old threshold is kept, so the expected picture is that of the last usable values: the
    // filter prints its message and goes on with the earlier components.
    model.minP = twoComponents.minP;
    EXPECT_EQ(errorsOf([&] { expectAccepted(run(filter), twoComponents, false); }),
              "not implemented number of mixtures\n");
}

TEST_F(GpuClassifier, AnUnsupportedNumberOfComponentsEndsTheProcess) {
    for (const int components : {0, 4}) {
        Model model(components, 2);
        EXPECT_EXIT(cvprocess::ColorGMM(&model, nullptr), ::testing::ExitedWithCode(255),
                    "Unable to compile shader");
    }
}

TEST_F(GpuClassifier, AgreesWithTheCpuDetector) {
    Model model = randomModel(3, 7);
    model.mixture[1]->det = 0;
    FilledImage mask(256, 256, Image::GREYSCALE);
    ColourDetector(&model, nullptr).preProcess(AllPairs(Image::RGB), mask);

    cvprocess::ColorGMM::Param white{true};
    cvprocess::ColorGMM filter(&model, &white);
    const cv::Mat4f onGpu = run(filter);
    const cv::Mat1b onCpu = mask.mat();
    for (int i = 0; i < 256 * 256; ++i) {
        const double ratio = density(model, i % 256, i / 256) / model.minP;
        // The detector must match the formula exactly, while the shader gets the tolerance near
        // the threshold.
        ASSERT_EQ(onCpu(i), ratio > 1 ? 255 : 0) << i;
        ASSERT_TRUE(onGpu(i)[0] * 255 == onCpu(i) || std::abs(ratio - 1) < 1e-4) << i;
    }
}

TEST_F(GpuClassifier, ADensityEqualToTheThresholdIsRejected) {
    std::vector<Model> models = {randomModel(1, 1)};
    // A weight of 0 makes the density 0 everywhere, equal to the threshold of 0, and acceptance
    // needs more than that. The mask starts at 9 so that its zeros must have been written.
    models[0].mixture[0]->weight = 0;
    models[0].minP = 0;
    std::vector<Model*> classes = pointersTo(models);
    cvprocess::ColorGMM single(classes[0], nullptr);
    ColorGMM2 multiple(classes);
    FilledImage mask(256, 256, Image::GREYSCALE, 9);
    ColourDetector(classes[0], nullptr).preProcess(AllPairs(Image::RGB), mask);

    EXPECT_EQ(cv::norm(run(single)), 0);
    EXPECT_EQ(cv::norm(run(multiple)), 0);
    EXPECT_EQ(cv::norm(mask.mat()), 0);
}

TEST_F(GpuClassifier, OneClassGivesAMask) {
    std::vector<Model> models = {randomModel(9, 1)};
    std::vector<Model*> classes = pointersTo(models);
    ColorGMM2 filter(classes);
    expectAccepted(run(filter), models[0], true);

    // Unlike ColorGMM, this filter follows a change in the number of components, here from 9 to 4.
    models[0] = randomModel(4, 2);
    models[0].mixture[2]->det = -1;
    models[0].minP = 1e-5;
    expectAccepted(run(filter), models[0], true);
}

TEST_F(GpuClassifier, TheMostLikelyOfElevenClassesWins) {
    std::vector<Model> models(11, Model(0, 2));
    for (int j = 0; j < 11; ++j) {
        models[j] = randomModel(9, 10 + j);
    }
    std::vector<Model*> classes = pointersTo(models);
    ColorGMM2 filter(classes);

    const auto winnersAsByFormula = [&] {
        const cv::Mat4f result = run(filter);
        std::set<int> winners;
        int wrong = 0;
        // A step of 7 shares no factor with the 256 columns, so the sample still reaches every
        // column.
        for (int i = 0; i < 256 * 256; i += 7) {
            const int winner = static_cast<int>(result(i)[0]);
            const double its = density(models.at(winner), i % 256, i / 256);
            for (const Model& rival : models) {
                wrong += density(rival, i % 256, i / 256) > its * (1 + 1e-4);
            }
            wrong += result(i) != cv::Vec4f(static_cast<float>(winner), 0, 0, 0);
            winners.insert(winner);
        }
        EXPECT_EQ(wrong, 0);
        return winners;
    };
    EXPECT_EQ(winnersAsByFormula().size(), 11u);

    models[0] = randomModel(2, 1);
    // Class 8 becomes a copy of class 3, so the two tie everywhere and index 8 must not appear.
    models[8] = models[3];
    EXPECT_EQ(winnersAsByFormula().count(8), 0u) << "a tie goes to the lower index";
}

TEST_F(GpuClassifier, UnsupportedListsOfClassesAreRefused) {
    const auto build = [](std::vector<Model> models) {
        std::vector<Model*> classes = pointersTo(models);
        const ColorGMM2 filter(classes);
    };
    EXPECT_THROW(build({}), core::Exception);
    EXPECT_THROW(build({Model(1, 2), Model(0, 2)}), core::Exception);
    EXPECT_ASSERTION(build({Model(1, 2), Model(1, 3)}), "DIFFERENT DIMENSION");
    EXPECT_ASSERTION(build({Model(1, 3)}), " NOT IMPLEMENTED YET");
    EXPECT_ASSERTION(build({Model(10, 2)}), "not supported number of mixtures");
    EXPECT_ASSERTION(build(std::vector<Model>(12, Model(1, 2))), "not supported number of gmms!");
}

TEST(CpuDetector, FollowsItsModelAndItsOptions) {
    Model model(1, 2);
    GM& unit = *model.mixture[0];
    unit.covInv(0, 0) = unit.covInv(1, 1) = unit.det = 1;
    unit.mean = {100.0, 50.0};
    model.minP = 0.1;  // the density is 0.159 at the mean and 0.097 one unit away

    const cv::Rect square(4, 2, 5, 5);
    const FilledImage image(13, 9, Image::RGB, {101, 50, 0});
    // Puts 25 pixels at the mean, with one lone pixel added below; the rest lie one unit away. The
    // third channel varies because the two-dimensional model ignores it.
    image.mat()(square).setTo(cv::Scalar(100, 50, 7));
    image.mat().at<cv::Vec3b>(1, 11) = {100, 50, 200};

    ColourDetector::Param param(0);
    ColourDetector detector(&model, &param);
    FilledImage mask(13, 9, Image::GREYSCALE, 9);
    const auto marked = [&] {
        detector.preProcess(image, mask);
        return cv::countNonZero(mask.mat());
    };
    EXPECT_EQ(marked(), 26);
    // Morphology removes the lone pixel and leaves the square whole, 26 - 1 = 25.
    param.mUseMorphology = true;
    EXPECT_EQ(marked(), 25);
    EXPECT_EQ(cv::mean(mask.mat()(square))[0], 255);
    // The background's 0.097 now passes as well, which gives all 117 pixels.
    model.minP = 0.09;
    EXPECT_EQ(marked(), 13 * 9);
    model.mixture.clear();
    EXPECT_EQ(marked(), 0);
}

TEST(CpuDetector, RefusesImagesThatDoNotFit) {
    Model model = randomModel(1, 1);
    ColourDetector detector(&model, nullptr);
    FilledImage mask(8, 6, Image::GREYSCALE);
    EXPECT_THROW(detector.preProcess(FilledImage(9, 6, Image::RGB), mask), core::Exception);
    EXPECT_THROW(detector.preProcess(FilledImage(8, 5, Image::RGB), mask), core::Exception);
    EXPECT_ASSERTION(detector.preProcess(FilledImage(8, 6, Image::BGR), mask), "Image::RGB");
}

}  // namespace
}  // namespace velnor::tests
