// The GPU filters that compute each texel from the same texel, or its neighbourhood, of their sources.

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include <velnor/cvprocess/gpuStdShaders/And.h>
#include <velnor/cvprocess/gpuStdShaders/BGR2GRAY.h>
#include <velnor/cvprocess/gpuStdShaders/BGR2HSV.h>
#include <velnor/cvprocess/gpuStdShaders/BayerRG2GRAY.h>
#include <velnor/cvprocess/gpuStdShaders/BayerRG2RGB.h>
#include <velnor/cvprocess/gpuStdShaders/Classify.h>
#include <velnor/cvprocess/gpuStdShaders/GRAY2Sobel.h>
#include <velnor/cvprocess/gpuStdShaders/Laplacian.h>
#include <velnor/cvprocess/gpuStdShaders/NonMaxSupression.h>
#include <velnor/cvprocess/gpuStdShaders/Not.h>
#include <velnor/cvprocess/gpuStdShaders/Or.h>
#include <velnor/cvprocess/gpuStdShaders/RGB2GRAY.h>
#include <velnor/cvprocess/gpuStdShaders/RGB2HSV.h>
#include <velnor/cvprocess/gpuStdShaders/Subtract.h>
#include <velnor/cvprocess/gpuStdShaders/Xor.h>

#include "support/GlTest.h"
#include "support/Images.h"

namespace velnor::tests {
namespace {

using namespace cvprocess;
using core::cvdata::TextureGpu;
using Texels = cv::Mat4d;  // red first, 0 to 1

// The mark lies far outside what the oracles compute, and check() looks for it in the first
// channel only, so an oracle has to put it there.
constexpr double kUndecided = -1000;  // a texel at which rounding may tip a comparison either way
// The weights are in red, green, blue order and add up to 1, so a white texel stays at 1.
const cv::Vec3d kLuminance(0.212671, 0.715160, 0.072169);

template <typename Formula>
Texels tabulate(cv::Size size, Formula formula) {
    Texels result(size);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            result(y, x) = formula(x, y);
        }
    }
    return result;
}

// Clamping comes before the cast, so a position beyond the border reads the border texel, and the
// cast rounds down because nothing negative is left. In a row of 5 texels, 2.7 reads column 2,
// -0.3 reads column 0 and 5.5 reads column 4.
double redAt(const Texels& source, double x, double y) {
    return source(static_cast<int>(std::clamp(y, 0.0, source.rows - 1.0)),
                  static_cast<int>(std::clamp(x, 0.0, source.cols - 1.0)))[0];
}

// Reshaping to one channel makes the comparison count for each channel by itself. It yields 255 or
// 0, which the division turns into 1 or 0.
Texels both(const Texels& a, const Texels& b) {
    const cv::Mat set = (a.reshape(1) > 0) & (b.reshape(1) > 0);
    return cv::Mat(cv::Mat1d(set) / 255).reshape(4);
}

// One negative channel blanks the whole texel: 0.2 everywhere taken from (0.5, 0.5, 0.5, 0.1)
// gives four zeros, not three times 0.3.
Texels clippedDifference(const Texels& a, const Texels& b) {
    return tabulate(a.size(), [&](int x, int y) {
        const cv::Vec4d d = b(y, x) - a(y, x);
        return *std::min_element(d.val, d.val + 4) < 0 ? cv::Vec4d() : d;
    });
}

Texels grey(const Texels& a, const Texels&) {
    return tabulate(a.size(),
                    [&](int x, int y) { return cv::Vec4d::all(kLuminance.dot(cv::Vec3d(a(y, x).val))); });
}

// The result holds value, saturation and hue in this order, with the hue scaled from 360 degrees
// to 1. Code decides which end of the texel counts as red: (1, 0, 0, 1) becomes (1, 1, 0, 1) with
// COLOR_RGB2HSV, but has a hue of 240 / 360 with COLOR_BGR2HSV.
template <cv::ColorConversionCodes Code>
Texels hsv(const Texels& a, const Texels&) {
    cv::Mat3f converted;
    cv::cvtColor(cv::Mat4f(a), converted, Code);
    return tabulate(a.size(), [&](int x, int y) {
        const cv::Vec3f c = converted(y, x);
        return cv::Vec4d(c[2], c[1], c[0] / 360, 1);
    });
}

// Red and green hold the gradient turned by a quarter, blue its length. Where red rises by 0.1 per
// column, dx is 4 * 0.2 = 0.8 and the texel (0, -0.8, 0.8, 0).
Texels sobel(const Texels& a, const Texels&) {
    Texels dx, dy;
    cv::Sobel(a, dx, CV_64F, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE);
    cv::Sobel(a, dy, CV_64F, 0, 1, 3, 1, 0, cv::BORDER_REPLICATE);
    return tabulate(a.size(), [&](int x, int y) {
        return cv::Vec4d(dy(y, x)[0], -dx(y, x)[0], std::hypot(dx(y, x)[0], dy(y, x)[0]), 0);
    });
}

// In each of the kernels used here the centre, four sides and four corners add up to 0, so a flat
// area gives 0. The sign of the sum is dropped.
template <int Centre, int Side, int Corner>
Texels laplacian(const Texels& a, const Texels&) {
    const cv::Matx33d kernel(Corner, Side, Corner, Side, Centre, Side, Corner, Side, Corner);
    Texels sum;
    cv::filter2D(a, sum, CV_64F, kernel, {-1, -1}, 0, cv::BORDER_REPLICATE);
    return cv::Mat(cv::abs(sum));
}

Texels peaks(const Texels& a, const Texels&) {
    return tabulate(a.size(), [&](int x, int y) {
        const double m = a(y, x)[0];
        // A texel without magnitude has no direction, and the divisions below would be by zero.
        if (m == 0) {
            return cv::Vec4d();
        }
        // Green and blue store the direction with 0.5 for zero. For m = 0.5 and a green of 1 the
        // step is 1 / 0.7071 = 1.414, so from column 10 the rivals lie at 11.914 and 9.086, in
        // columns 11 and 9.
        const double sx = (2 * a(y, x)[1] - 1) / (m * 1.4142);
        const double sy = (2 * a(y, x)[2] - 1) / (m * 1.4142);
        // A step that ends in about one half lands, from the texel's centre, on the boundary
        // between two texels, where rounding picks the rival.
        if (std::max(std::abs(std::remainder(sx, 1)), std::abs(std::remainder(sy, 1))) > 0.4999) {
            return cv::Vec4d::all(kUndecided);
        }
        const double rival =
            std::max(redAt(a, x + 0.5 + sx, y + 0.5 + sy), redAt(a, x + 0.5 - sx, y + 0.5 - sy));
        // A tie suppresses the texel. This includes a step that ends in the texel itself, because
        // it is too short or is clamped at the border.
        return rival >= m ? cv::Vec4d() : cv::Vec4d(1, 1, 1, 0) * m * 1.4142;
    });
}

Texels demosaiced(const Texels& a, const Texels&) {
    return tabulate(a.size(), [&](int x, int y) {
        const auto mean = [&](int dx, int dy) {
            return (redAt(a, x + dx, y + dy) + redAt(a, x - dx, y - dy)) / 2;
        };
        const double m = a(y, x)[0];
        // Texels two apart have the same colour in the mosaic, so this is the mean of three
        // samples of one colour. With m = 0.6 between two of 0.3 it is 0.4, the deviation is 0.5,
        // and the factor 1.5 at the end brings the texel's own colour back to 0.6.
        const double lowX = (2 * mean(2, 0) + m) / 3;
        const double lowY = (2 * mean(0, 2) + m) / 3;
        const double devX = lowX == 0 ? 0 : m / lowX - 1;
        const double devY = lowY == 0 ? 0 : m / lowY - 1;
        // Almost equal deviations leave the choice of axis to rounding. With m = 0 each deviation
        // is exactly 0 or -1, so nothing can tip and the texel is still compared.
        if (m > 0 && std::abs(std::abs(devX) - std::abs(devY)) < 1e-6) {
            return cv::Vec4d::all(kUndecided);
        }
        const bool horizontal = std::abs(devX) <= std::abs(devY);
        const double low = horizontal ? lowX : lowY;
        const double along = horizontal ? mean(1, 0) : mean(0, 1);
        // The index follows the 2 x 2 mosaic: red at even column and even row, blue at odd column
        // and odd row, green at the other two. Column 3 of row 2 gives index 1, a green texel with
        // red beside it and blue above and below.
        const cv::Vec4d byType[] = {{low, along, mean(1, 1), 0},
                                    {mean(1, 0), low, mean(0, 1), 0},
                                    {mean(0, 1), low, mean(1, 0), 0},
                                    {mean(1, 1), along, low, 0}};
        return byType[2 * (y % 2) + x % 2] * (1 + (horizontal ? devX : devY));
    });
}

Texels demosaicedGrey(const Texels& a, const Texels& b) {
    const Texels colours = demosaiced(a, b);
    return tabulate(a.size(), [&](int x, int y) {
        const cv::Vec4d& c = colours(y, x);
        // The mark is passed on unweighted, since check() compares it exactly and the weighted sum
        // might miss it by a rounding error.
        return c[0] == kUndecided ? c : cv::Vec4d(kLuminance.dot(cv::Vec3d(c.val)), 0, 0, 0);
    });
}

// Taking the arguments as template parameters makes every instance a plain function of the same
// type, which fits the pointer in Case.
template <typename Filter, auto... Arguments>
std::unique_ptr<GpuStdShaders> make() {
    return std::make_unique<Filter>(Arguments...);
}

template <int KernelType>
std::unique_ptr<GpuStdShaders> makeLaplacian() {
    Laplacian::Param param{KernelType};
    return std::make_unique<Laplacian>(&param);
}

// The table is set up before the first test starts, so it holds functions that make the filters,
// not filters, which are to be built within a test.
struct Case {
    const char* name;
    // Either 1 or 2; it selects the overload of prepareExecution(). The oracle gets two pictures
    // in both cases and may ignore the second.
    int sources;
    std::unique_ptr<GpuStdShaders> (*make)();
    Texels (*oracle)(const Texels&, const Texels&);
    bool takesSignedValues = false;  ///< its floating-point sources reach from -0.5 to 0.5
};

// The names end up in the names of the tests, so they must be unique and alphanumeric.
const Case kCases[] = {
    {"And", 2, make<And>, both, true},
    {"Or", 2, make<Or, nullptr>, [](auto& a, auto& b) -> Texels { return cv::max(cv::min(a + b, 1.0), 0.0); },
     true},
    {"Not", 1, make<Not, nullptr>, [](auto& a, auto&) -> Texels { return cv::Scalar::all(1) - a; }, true},
    {"Subtract", 2, make<Subtract>, [](auto& a, auto& b) -> Texels { return cv::abs(a - b); }, true},
    {"Classify", 2, make<Classify>, clippedDifference, true},
    {"Xor", 2, make<Xor>, clippedDifference, true},
    {"BGR2GRAY", 1, make<BGR2GRAY>, grey},
    {"RGB2GRAY", 1, make<RGB2GRAY>, grey},
    {"BGR2HSV", 1, make<BGR2HSV>, hsv<cv::COLOR_RGB2HSV>},
    {"RGB2HSV", 1, make<RGB2HSV>, hsv<cv::COLOR_BGR2HSV>},
    {"Sobel", 1, make<GRAY2Sobel>, sobel},
    {"Laplacian", 1, make<Laplacian, nullptr>, laplacian<8, -1, -1>},
    {"Laplacian1", 1, makeLaplacian<1>, laplacian<-4, 1, 0>},
    {"Laplacian2", 1, makeLaplacian<2>, laplacian<-4, 2, -1>},
    {"Laplacian3", 1, makeLaplacian<3>, laplacian<8, -1, -1>},
    {"NonMaxSupression", 1, make<NonMaxSupression, nullptr>, peaks},
    {"BayerRG2RGB", 1, make<BayerRG2RGB>, demosaiced},
    {"BayerRG2GRAY", 1, make<BayerRG2GRAY>, demosaicedGrey},
};

/// Noise with what noise alone would lack: a black patch, a flat grey one, scattered zeros and scattered
/// values one step of a byte above zero.
struct Picture : RandomImage {
    Picture(cv::Size size, BitsPerChannel bits, int seed)
        : RandomImage(size.width, size.height, RGBA, bits, seed), full(bits == DEPTH_8U ? 255 : 1) {
        cv::Mat values = mat().reshape(1);
        // The faint values are picked before anything changes and written last. Written first, at
        // 1 / 255 of the range, they would fall below the 5 percent bound and be zeroed too.
        const cv::Mat faint = (values >= 0.05 * full) & (values < 0.07 * full);
        values.setTo(0, values < 0.05 * full);
        values.setTo(full / 255, faint);
        // The patches are cut to the picture, because a 1 x 5 picture has no room for them and a
        // rectangle reaching outside would make OpenCV throw.
        const cv::Rect whole({}, size);
        mat()(cv::Rect(3, 4, 7, 6) & whole).setTo(0);
        mat()(cv::Rect(14, 9, 3, 3) & whole).setTo(0.4 * full);
    }

    Texels texels() const {
        Texels result;
        mat().convertTo(result, CV_64F, 1 / full);
        return result;
    }

    // What stands for 1.0 in the picture's own type: 255 for bytes, 1 for floats.
    double full;
};

class EveryTexelFilter : public GlTest, public ::testing::WithParamInterface<Case> {
protected:
    /// Expects the oracle's values within `region`, and the destination's old content around it.
    static void check(GpuStdShaders& filter, cv::Size size, Image::BitsPerChannel bits, cv::Rect region) {
        const bool bytes = bits == Image::DEPTH_8U;
        const GLint format = bytes ? GL_RGBA8 : GL_RGBA32F_ARB;
        Picture a(size, bits, 1), b(size, bits, 2);
        const Picture before(size, bits, 3);
        // Only floats can hold negative values. The shift precedes both the upload and texels(),
        // so filter and oracle see the same numbers.
        if (!bytes && GetParam().takesSignedValues) {
            a.mat() -= cv::Scalar::all(0.5);
            b.mat() -= cv::Scalar::all(0.5);
        }
        TextureGpu first(a, format, GL_TEXTURE_RECTANGLE_ARB);
        TextureGpu second(b, format, GL_TEXTURE_RECTANGLE_ARB);
        TextureGpu destination(before, format, GL_TEXTURE_RECTANGLE_ARB);
        if (GetParam().sources == 2) {
            filter.prepareExecution(first, second, destination);
        } else {
            filter.prepareExecution(first, destination);
        }
        spoilGlState();
        filter.execute();

        // Starting from the old content exposes any texel written outside the region. The oracle
        // works on the whole picture and is cropped afterwards, so neighbourhoods at the region's
        // edge still see the texels beyond it.
        Texels expected = before.texels();
        GetParam().oracle(a.texels(), b.texels())(region).copyTo(expected(region));
        const cv::Mat4f actual = texelsOf(destination, CV_32FC4);
        int undecided = 0;
        for (int i = 0; i < size.area(); ++i) {
            if (expected(i)[0] == kUndecided) {
                ++undecided;
                continue;
            }
            for (int c = 0; c < 4; ++c) {
                // A byte texture cuts values to 0 to 1, so an expected -0.8 is compared as 0
                // there, with one byte step of tolerance.
                ASSERT_NEAR(actual(i)[c], bytes ? std::clamp(expected(i)[c], 0.0, 1.0) : expected(i)[c],
                            bytes ? 1.0 / 255 : 1e-5)
                    << size << ", " << bits << " bits, texel " << i << ", channel " << c;
            }
        }
        // Keeps an oracle from passing by skipping too much: at most 62 of 64 x 48 texels, and 1
        // of 1 x 5.
        EXPECT_LE(undecided, 1 + size.area() / 50);
    }
};

TEST_P(EveryTexelFilter, MatchesItsOracleAndKeepsToItsRegion) {
    const auto filter = GetParam().make();
    // One filter object goes through both formats and all sizes, so nothing sized for an earlier
    // run may linger. The single column is narrower than the neighbourhoods and exercises the
    // borders.
    for (const auto bits : {Image::DEPTH_8U, Image::DEPTH_32F}) {
        for (const cv::Size size : {cv::Size(64, 48), cv::Size(37, 23), cv::Size(1, 5)}) {
            check(*filter, size, bits, {{}, size});
        }
    }
    // The last two arguments are the corner where the region ends, not its size: from (5, 3) to
    // (20, 16) makes 15 x 13 texels.
    filter->addROI(5, 3, 20, 16);
    check(*filter, {37, 23}, Image::DEPTH_8U, {5, 3, 15, 13});
}

INSTANTIATE_TEST_SUITE_P(, EveryTexelFilter, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

class WorkedFigure : public GlTest {
protected:
    /// The result at the centre of `red`, a 5 x 5 source.
    cv::Vec4f centreOf(GpuStdShaders& filter) {
        cv::insertChannel(red, image.mat(), 0);
        source.upload(image);
        filter.prepareExecution(source, destination);
        filter.execute();
        return texelsOf(destination, CV_32FC4).at<cv::Vec4f>(2, 2);
    }

    cv::Mat1f red = cv::Mat1f::zeros(5, 5);
    // The textures below are built from this image, so it has to be declared before them.
    FilledImage image{5, 5, Image::RGBA, {}, Image::DEPTH_32F};
    TextureGpu source{image, GL_RGBA32F_ARB, GL_TEXTURE_RECTANGLE_ARB};
    TextureGpu destination{image, GL_RGBA32F_ARB, GL_TEXTURE_RECTANGLE_ARB};
};

TEST_F(WorkedFigure, TheLaplaciansKernelCanChangeBetweenRuns) {
    Laplacian filter(nullptr);
    red(2, 2) = 1;
    EXPECT_EQ(centreOf(filter)[0], 8);
    // Changes the living filter. A single 1 at the centre gives the kernel's centre weight without
    // its sign: 8 by default, 4 for type 1.
    filter.params()->kernelType = 1;
    EXPECT_EQ(centreOf(filter)[0], 4);
}

TEST_F(WorkedFigure, ABayerTexelTakesItsGreenFromTheRowWhenBothAxesAreEquallySmooth) {
    BayerRG2RGB filter;
    // Row and column through the centre both have the samples 0.5, 0.5, 0.5, so both deviations
    // are 0, a tie that demosaiced() leaves undecided. Green is 0.25 from the row, whereas the
    // column would give 0.75.
    red = 0.5f;
    red(2, 1) = red(2, 3) = 0.25f;
    red(1, 2) = red(3, 2) = 0.75f;
    EXPECT_LT(cv::norm(centreOf(filter) - cv::Vec4f(0.5f, 0.25f, 0.5f, 0)), 1e-6);
}

}  // namespace
}  // namespace velnor::tests
