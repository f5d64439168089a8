#include <cmath>

#include <velnor/cvprocess/gpuStdShaders/ColorGMM.h>

#include "support/Capture.h"
#include "support/GlTest.h"
#include "support/Images.h"

namespace velnor::tests {
namespace {

using core::cvdata::GM;
using core::cvdata::TextureGpu;
using Model = core::cvdata::ColorGMM;

/// Tilted Gaussians all over the colour plane, with weights that do not sum to 1.
Model randomModel(int components, int seed) {
    cv::RNG random(seed);
    Model model(components, 2);
    for (const auto& component : model.mixture) {
        const double a = random.uniform(40.0, 400.0);
        const double c = random.uniform(40.0, 400.0);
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
        for (int i = 0; i < 256 * 256; ++i) {
            pixels.ptr(i / 256, i % 256)[0] = i % 256;
            pixels.ptr(i / 256, i % 256)[1] = i / 256;
        }
    }
};

class GpuClassifier : public GlTest {
protected:
    cv::Mat4f run(cvprocess::GpuStdShaders& filter) {
        filter.prepareExecution(source, destination);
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
    for (const float det : {model.mixture[0]->det, 0.0f, -4.0f}) {
        model.mixture[0]->det = det;
        expectAccepted(run(filter), model, false);
    }

    const Model twoComponents = model;
    model.mixture.push_back(randomModel(1, 3).mixture[0]);
    expectAccepted(run(filter), twoComponents, false);

    model = randomModel(5, 4);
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

}  // namespace
}  // namespace velnor::tests
