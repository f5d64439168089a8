/*
 * Moves images between host memory and textures and compares what arrives with a reference
 * computed on the CPU through OpenCV. Expected values take RGBA as the common form: asRgba brings
 * an image there, the loss that a texture causes is applied, and fromRgba leads to the layout
 * asked for. Downloads run while a Reading of the texture is alive, whereas texelsOf and
 * storedBytes fetch texels directly and so check uploads independently. The parameterised test at
 * the end takes its expectations from a table of texture kinds: refusalOf decides whether a
 * transfer must fail, and heldValues what it must give back otherwise.
 */
#include <cmath>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include <velnor/core/Exception.h>
#include <velnor/platform/corebase/gl/GlState.h>

#include "support/GlTest.h"
#include "support/Images.h"

namespace velnor::tests {
namespace {

using core::cvdata::TextureGpu;
using cvprocess::GlFbo;

constexpr GLenum kRectangle = GL_TEXTURE_RECTANGLE_ARB;
constexpr Image::ColorChannels kLayouts[] = {Image::GREYSCALE, Image::BGR, Image::RGB, Image::RGBA,
                                             Image::BGRA};

/// Selects a texture for reading.
struct Reading : GlFbo {
    // Binding comes first, as OpenGL attaches a texture to whichever framebuffer is bound. The
    // tests create this object before the first download and keep it until the last.
    explicit Reading(const TextureGpu& texture) {
        bind();
        attachTexture(texture.getTexTargetType(), texture.getTexId(), GL_COLOR_ATTACHMENT0_EXT, 0, 0);
    }
};

cv::Mat converted(const cv::Mat& pixels, int code) {
    // The clone keeps the result independent of the input even when a negative code asks for no
    // conversion.
    cv::Mat result = pixels.clone();
    if (code >= 0) {
        cv::cvtColor(pixels, result, code);
    }
    return result;
}

/// An `OTHER3` image counts as `RGB`.
cv::Mat asRgba(const cv::Mat& pixels, Image::ColorChannels layout) {
    // The enumerator's numeric value is the index, so this order has to match that of
    // ColorChannels. RGBA, at index 3, has -1 because it needs no conversion; layouts without
    // alpha get an opaque one.
    constexpr int kCodes[] = {cv::COLOR_GRAY2RGBA, cv::COLOR_BGR2RGBA, cv::COLOR_RGB2RGBA, -1,
                              cv::COLOR_BGRA2RGBA, cv::COLOR_RGB2RGBA};
    return converted(pixels, kCodes[layout]);
}

cv::Mat asRgba(const Image& image) {
    return asRgba(image.mat(), image.channels());
}

cv::Mat fromRgba(const cv::Mat& rgba, Image::ColorChannels layout) {
    constexpr int kCodes[] = {cv::COLOR_RGBA2GRAY, cv::COLOR_RGBA2BGR, cv::COLOR_RGBA2RGB, -1,
                              cv::COLOR_RGBA2BGRA, cv::COLOR_RGBA2RGB};
    return converted(rgba, kCodes[layout]);
}

using Texture = GlTest;

// Goes through widths whose rows need different padding. Three-byte pixels at widths 1, 5, 6 and 7
// fill 3, 15, 18 and 21 bytes, which the alignment of 8 set by spoilGlState() would stretch by 5,
// 1, 6 and 3 bytes. A transfer that relied on the ambient pixel store would shift the rows.
TEST_F(Texture, ConvertsBetweenAllLayoutsWhateverThePaddingAndThePixelStore) {
    const struct {
        Image::BitsPerChannel bits;
        GLint colour, grey;
        double tolerance;
    } depths[] = {{Image::DEPTH_8U, GL_RGBA8, GL_LUMINANCE8, 0},
                  {Image::DEPTH_16U, GL_RGBA16, GL_R16, 0},
                  {Image::DEPTH_32F, GL_RGBA32F, GL_R32F, 1e-6}};
    spoilGlState();
    for (const auto& depth : depths) {
        for (const int width : {1, 5, 6, 7}) {
            for (const Image::ColorChannels from : kLayouts) {
                for (const GLint internalFormat : {depth.colour, depth.grey}) {
                    SCOPED_TRACE(cv::format("%d bits, width %d, layout %d, format %x", depth.bits, width,
                                            from, internalFormat));
                    const RandomImage source(width, 3, from, depth.bits);
                    const TextureGpu texture(source, internalFormat, kRectangle);
                    cv::Mat held = asRgba(source);
                    if (internalFormat == depth.grey) {
                        // A one-channel texture reduces the colours to luminance, so the expected
                        // RGBA repeats that grey in red, green and blue and has an opaque alpha,
                        // even if the source had another one.
                        held = converted(converted(held, cv::COLOR_RGBA2GRAY), cv::COLOR_GRAY2RGBA);
                    } else {
                        ASSERT_LE(maxDifference(texelsOf(texture, held.type()), held), depth.tolerance);
                    }

                    const Reading reading(texture);
                    for (const Image::ColorChannels to : kLayouts) {
                        FilledImage result(width, 3, to, {}, depth.bits);
                        texture.download(result);
                        ASSERT_LE(maxDifference(result.mat(), fromRgba(held, to)), depth.tolerance) << to;
                    }
                }
            }
        }
    }
    // spoilGlState() set these to 3 and 8, so finding them unchanged shows that constructing and
    // downloading left the caller's pixel store as it was.
    EXPECT_EQ(glInteger(GL_PACK_ROW_LENGTH), 3);
    EXPECT_EQ(glInteger(GL_UNPACK_ALIGNMENT), 8);
}

TEST_F(Texture, TakesRowsOfAnyLength) {
    // The clone owns its memory, since the temporary RandomImage is gone after this statement. The
    // header below points into it without copying.
    const cv::Mat bytes = RandomImage(17, 4, Image::GREYSCALE).mat().clone();
    // Each row holds 5 * 3 = 15 bytes of pixels in a step of 17. That is no whole number of
    // three-byte pixels, and rounding 15 up to an alignment of 1, 2, 4 or 8 gives 15 or 16, so
    // neither a row length nor an alignment describes these rows.
    const IplImage header = cvIplImage(cv::Mat(4, 5, CV_8UC3, bytes.data, 17));
    const Image oddRows(&header);
    const TextureGpu texture(oddRows, GL_RGBA8, GL_TEXTURE_2D);
    EXPECT_EQ(maxDifference(texelsOf(texture, CV_8UC4), asRgba(oddRows)), 0);
}

TEST_F(Texture, ARegionIsClippedAndGoesToTheSamePlace) {
    const RandomImage source(13, 9, Image::RGBA);
    const TextureGpu texture(source, GL_RGBA8, kRectangle);
    const Reading reading(texture);
    // Pairs of the rectangle asked for and the part of the 13 by 9 texture that it should reach.
    // The second spans x from -4 to 3 and y from 8 to 17, which leaves 3 columns and 1 row. In the
    // third, 9 + INT_MAX overflows an int, so clipping has to avoid that sum, and 13 - 9 = 4
    // columns remain. A start beyond the edge or a negative width reads nothing.
    const std::pair<cv::Rect, cv::Rect> cases[] = {{{3, 2, 5, 4}, {3, 2, 5, 4}},
                                                   {{-4, 8, 7, 9}, {0, 8, 3, 1}},
                                                   {{9, 1, INT_MAX, 2}, {9, 1, 4, 2}},
                                                   {{20, 2, 5, 4}, {}},
                                                   {{5, 5, -2, 3}, {}}};
    for (const Image::ColorChannels layout : kLayouts) {
        for (const auto& [asked, read] : cases) {
            // The fill of 7 shows where the download wrote: pixels outside the clipped rectangle
            // must still hold it.
            FilledImage image(13, 9, layout, cv::Scalar::all(7));
            cv::Mat expected = image.mat().clone();
            if (!read.empty()) {
                fromRgba(source.mat(), layout)(read).copyTo(expected(read));
            }
            texture.downloadRegion(image, asked.x, asked.y, asked.width, asked.height);
            EXPECT_EQ(maxDifference(image.mat(), expected), 0) << asked << layout;
        }
    }
}

TEST_F(Texture, WhatDoesNotFitThrowsWithNothingWritten) {
    const RandomImage source(6, 4, Image::RGB);
    TextureGpu texture(source, GL_RGB8, kRectangle);
    const Reading reading(texture);
    // One column too few, one row too many, and the right size with an unsupported depth.
    FilledImage narrow(5, 4, Image::RGB), tall(6, 5, Image::RGB),
        doubles(6, 4, Image::RGB, {}, Image::DEPTH_64F);
    for (Image* image : {&narrow, &tall, &doubles}) {
        EXPECT_THROW(texture.download(*image), core::Exception);
        // A 2 by 2 region would fit inside both wrongly sized images, but the size of the whole
        // image has to match the texture's.
        EXPECT_THROW(texture.downloadRegion(*image, 0, 0, 2, 2), core::Exception);
        EXPECT_THROW(texture.upload(*image), core::Exception);
        // The images start out zero, so a norm of 0 means that neither download wrote into them.
        EXPECT_EQ(cv::norm(image->mat()), 0);
    }
    EXPECT_EQ(maxDifference(texelsOf(texture, CV_8UC3), source.mat()), 0);
    EXPECT_THROW(TextureGpu(-1, 4, GL_UNSIGNED_BYTE, GL_RGB, GL_RGB8, kRectangle), core::Exception);
    EXPECT_THROW(TextureGpu(Image(), GL_RGB8, kRectangle), core::Exception);
}

/// What a texture keeps of the values it is given.
enum class Holding { kNormalised, kFloats, kIntegers, kDepths, kStencils };

/// A texture as the libraries, their examples and their callers create one, and a signed integer, a 10-bit
/// integer and a stencil one.
struct TextureKind {
    // Also the suffix of the test's name, so it must be unique and contain only letters, digits
    // and underscores.
    const char* name;
    GLint internalFormat;
    GLenum target;
    GLenum dataType;
    GLenum format;
    Holding holding;
    int channels;           ///< that it keeps: 1 (red or luminance), 3 or 4
    double limit;           ///< normalised: the largest stored level; integers: the largest value
    double alphaLimit = 0;  ///< the largest alpha of an integer texture, where it is not `limit`
};

// A limit of 0 stands where none is used: float textures are not clamped from above, and depth and
// stencil ones refuse images before any value is compared. For Rgb10a2ui, 10 bits give 2^10 - 1 =
// 1023, and the 2 bits of alpha give 3.
constexpr TextureKind kTextureKinds[] = {
    {"Rgb8Rectangle", GL_RGB8, kRectangle, GL_UNSIGNED_BYTE, GL_RGB, Holding::kNormalised, 3, 255},
    {"Rgb8TwoD", GL_RGB8, GL_TEXTURE_2D, GL_UNSIGNED_BYTE, GL_RGB, Holding::kNormalised, 3, 255},
    {"Rgba8", GL_RGBA8, kRectangle, GL_UNSIGNED_BYTE, GL_BGRA, Holding::kNormalised, 4, 255},
    {"Rgba16", GL_RGBA16, kRectangle, GL_UNSIGNED_SHORT, GL_RGBA, Holding::kNormalised, 4, 65535},
    {"Luminance8", GL_LUMINANCE8, kRectangle, GL_UNSIGNED_BYTE, GL_LUMINANCE, Holding::kNormalised, 1, 255},
    {"R16", GL_R16, kRectangle, GL_UNSIGNED_SHORT, GL_RED, Holding::kNormalised, 1, 65535},
    {"R32f", GL_R32F, kRectangle, GL_FLOAT, GL_RED, Holding::kFloats, 1, 0},
    {"Rgba32f", GL_RGBA32F_ARB, kRectangle, GL_FLOAT, GL_RGBA, Holding::kFloats, 4, 0},
    {"Rgba32uiTwoD", GL_RGBA32UI_EXT, GL_TEXTURE_2D, GL_UNSIGNED_INT, GL_RGBA_INTEGER_EXT, Holding::kIntegers,
     4, 4294967295.0},
    {"Rgba32uiRectangle", GL_RGBA32UI_EXT, kRectangle, GL_UNSIGNED_INT, GL_RGBA, Holding::kIntegers, 4,
     4294967295.0},
    {"Rgba16ui", GL_RGBA16UI_EXT, kRectangle, GL_UNSIGNED_SHORT, GL_RGBA, Holding::kIntegers, 4, 65535},
    {"R32i", GL_R32I, kRectangle, GL_INT, GL_RED, Holding::kIntegers, 1, 2147483647.0},
    {"Rgb10a2ui", GL_RGB10_A2UI, kRectangle, GL_UNSIGNED_INT, GL_RGBA_INTEGER, Holding::kIntegers, 4, 1023,
     3},
    {"Depth24", GL_DEPTH_COMPONENT24, GL_TEXTURE_2D, GL_FLOAT, GL_DEPTH_COMPONENT, Holding::kDepths, 1, 0},
    {"Stencil8", GL_STENCIL_INDEX8, GL_TEXTURE_2D, GL_UNSIGNED_BYTE, GL_STENCIL_INDEX, Holding::kStencils, 1,
     0},
};

constexpr Image::BitsPerChannel kDepths[] = {Image::DEPTH_8U,  Image::DEPTH_16U, Image::DEPTH_32F,
                                             Image::DEPTH_64F, Image::DEPTH_8S,  Image::DEPTH_16S,
                                             Image::DEPTH_32S};

/// The value that stands for 1 in an image of `bits`, as OpenGL normalises it.
double unitOf(Image::BitsPerChannel bits) {
    if (bits == Image::DEPTH_32F || bits == Image::DEPTH_64F) {
        return 1.0;
    }
    // An unsigned depth is its number of bits and a signed one the negative of it. So 8 gives 2^8
    // - 1 = 255, and -8 gives 2^7 - 1 = 127, as the sign takes one bit.
    return std::ldexp(1.0, bits > 0 ? bits : -bits - 1) - 1.0;
}

// Floats are also what makes the later layout conversions possible, because cv::cvtColor takes no
// signed or 32-bit integers. A float carries 24 significant bits, so 32-bit integers lose their
// lowest ones here.
cv::Mat normalised(const cv::Mat& pixels, Image::BitsPerChannel bits) {
    cv::Mat result;
    pixels.convertTo(result, CV_MAKETYPE(CV_32F, pixels.channels()), 1.0 / unitOf(bits));
    return result;
}

/// What OpenGL refuses to move between the two, as the header's message: no colour goes to or comes from a
/// depth or stencil texture, and no float to or from an integer one (Mesa takes colours into a stencil
/// texture, but gives none back, so that no round trip could work). 64-bit images have no OpenGL type at all.
/// Empty where the two fit.
std::string refusalOf(const TextureKind& texture, Image::BitsPerChannel bits) {
    // The order of the checks decides which message wins: a 64-bit image meets this refusal at a
    // depth or stencil texture, and the one about the pixel type at the others, integer ones
    // included.
    if (texture.holding == Holding::kDepths || texture.holding == Holding::kStencils) {
        return "ERROR: An image does not fit a depth texture!";
    }
    if (bits == Image::DEPTH_64F) {
        return "ERROR: OpenGL has no pixel type for an image of this depth!";
    }
    if (texture.holding == Holding::kIntegers && bits == Image::DEPTH_32F) {
        return "ERROR: A float image does not fit an integer texture!";
    }
    return "";
}

/// The message of the core::Exception that `call` throws; empty if it throws none.
template <typename Call>
std::string thrownBy(Call call) {
    try {
        call();
    } catch (const core::Exception& error) {
        return error.what();
    }
    return "";
}

/// Whether a texture keeps values below 0: a float one, and an integer one made with signed integers.
bool keepsNegatives(const TextureKind& texture) {
    return texture.holding == Holding::kFloats ||
           (texture.holding == Holding::kIntegers && texture.dataType == GL_INT);
}

/// What a download gives back after an upload of `source`, normalised: the channels that the texture keeps,
/// a luminance where it keeps one channel, clamped to what it can hold, and an alpha of 1 where it has none.
cv::Mat heldValues(const Image& source, const TextureKind& texture) {
    const double unit = unitOf(source.bitsPerChannel());
    cv::Mat held = asRgba(normalised(source.mat(), source.bitsPerChannel()), source.channels());
    if (texture.channels == 1) {
        held = converted(converted(held, cv::COLOR_RGBA2GRAY), cv::COLOR_GRAY2RGBA);
    }
    if (!keepsNegatives(texture)) {
        held = cv::max(held, 0.0);
    }
    if (texture.holding == Holding::kIntegers) {
        const double alphaLimit = texture.alphaLimit > 0 ? texture.alphaLimit : texture.limit;
        // Integer textures store the image's numbers unscaled, so their limit is divided by the
        // image's unit to become comparable. With Rgb10a2ui and unsigned 8-bit images, 1023 / 255
        // is about 4 and clamps no colour, while alpha stops at 3 / 255; with unsigned 16-bit
        // images, colours stop at 1023 / 65535.
        held = cv::min(held, cv::Scalar(texture.limit, texture.limit, texture.limit, alphaLimit) / unit);
    }
    if (texture.channels < 4) {
        // OpenGL supplies a missing alpha as 1. In an integer texture that is the integer 1 and
        // not the image's full scale, so an unsigned 8-bit image expects 1 / 255.
        const float alpha = texture.holding == Holding::kIntegers ? static_cast<float>(1.0 / unit) : 1.0f;
        cv::Mat channels[4];
        cv::split(held, channels);
        channels[3].setTo(alpha);
        cv::merge(channels, 4, held);
    }
    return fromRgba(held, source.channels());
}

/// The error allowed on normalised values: the texture's step and that of the image, for roundings on the
/// way.
double toleranceOf(const TextureKind& texture, Image::BitsPerChannel bits) {
    // Only normalised textures round to evenly spaced levels, 1 / 255 apart for 8 bits. The
    // condition also avoids dividing by the zero limit of float textures.
    const double textureStep = texture.holding == Holding::kNormalised ? 1.0 / texture.limit : 0.0;
    return textureStep + 1.0 / unitOf(bits) + 1e-5;
}

/// The texture's content as it is stored, read without TextureGpu.
std::vector<unsigned char> storedBytes(const TextureGpu& texture, const TextureKind& kind) {
    const GLenum format = kind.holding == Holding::kDepths     ? GL_DEPTH_COMPONENT
                          : kind.holding == Holding::kStencils ? GL_STENCIL_INDEX
                          : kind.holding == Holding::kIntegers ? GL_RGBA_INTEGER_EXT
                                                               : GL_RGBA;
    const bool integers = kind.holding == Holding::kIntegers || kind.holding == Holding::kStencils;
    const GLenum type = integers ? GL_UNSIGNED_INT : GL_FLOAT;
    // Sized for four components of four bytes, which for 8 by 6 texels makes 768 bytes. Depth and
    // stencil reads need only a quarter of it; the rest stays zero, so two snapshots still compare
    // equal.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(texture.width()) * texture.height() * 4 * 4);
    const core::gl::PixelStoreGuard pixelStore;
    const core::gl::AttribGuard binding(GL_TEXTURE_BIT);
    glBindTexture(texture.getTexTargetType(), texture.getTexId());
    glGetTexImage(texture.getTexTargetType(), 0, format, type, bytes.data());
    return bytes;
}

/// The first OpenGL error pending, after clearing all of them.
GLenum pendingError() {
    const GLenum first = glGetError();
    // glGetError() reports one flag per call, so the loop empties the rest and the next check sees
    // only newer errors.
    while (glGetError() != GL_NO_ERROR) {
    }
    return first;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextureKind; without it, failures would print raw bytes.
void PrintTo(const TextureKind& kind, std::ostream* out) {
    *out << kind.name;
}

class EveryTextureKind : public GlTest, public ::testing::WithParamInterface<TextureKind> {};

TEST_P(EveryTextureKind, TakesAndGivesBackEveryImageKindOrRefusesItWithNothingWritten) {
    const cv::Rect region(2, 1, 3, 4);
    const TextureKind& kind = GetParam();
    TextureGpu texture(8, 6, kind.dataType, kind.format, kind.internalFormat, kind.target);
    ASSERT_EQ(pendingError(), GL_NO_ERROR);
    const Reading reading(texture);
    ASSERT_EQ(pendingError(), GL_NO_ERROR);
    for (const Image::BitsPerChannel bits : kDepths) {
        for (const Image::ColorChannels layout :
             {Image::GREYSCALE, Image::BGR, Image::RGB, Image::RGBA, Image::BGRA, Image::OTHER3}) {
            SCOPED_TRACE(cv::format("%d bits, layout %d", bits, layout));
            RandomImage source(8, 6, layout, bits);
            // A white pixel, whose luminance in floats rounds up past the largest 32-bit integer.
            source.mat()(cv::Rect(0, 0, 1, 1)).setTo(cv::Scalar::all(unitOf(bits)));
            // RandomImage produces no negative values, so they have to be planted. DEPTH_64F needs
            // none, as each texture kind refuses it.
            if (bits < 0 || bits == Image::DEPTH_32F) {  // and a pixel at -1
                source.mat()(cv::Rect(1, 0, 1, 1)).setTo(cv::Scalar::all(-unitOf(bits)));
            }
            FilledImage result(8, 6, layout, cv::Scalar::all(7), bits);
            const cv::Mat untouched = result.mat().clone();
            const std::string refusal = refusalOf(kind, bits);
            if (!refusal.empty()) {
                const std::vector<unsigned char> stored = storedBytes(texture, kind);
                EXPECT_EQ(thrownBy([&] { texture.upload(source); }), refusal);
                EXPECT_EQ(pendingError(), GL_NO_ERROR) << "after upload()";
                EXPECT_TRUE(storedBytes(texture, kind) == stored) << "upload() wrote into the texture";
                EXPECT_EQ(thrownBy([&] { texture.download(result); }), refusal);
                EXPECT_EQ(pendingError(), GL_NO_ERROR) << "after download()";
                EXPECT_EQ(thrownBy([&] {
                              texture.downloadRegion(result, region.x, region.y, region.width, region.height);
                          }),
                          refusal);
                EXPECT_EQ(pendingError(), GL_NO_ERROR) << "after downloadRegion()";
                EXPECT_EQ(cv::norm(result.mat(), untouched, cv::NORM_INF), 0) << "the image was written";
                // So does creating a texture from the image, in OpenGL's creation or in the upload.
                EXPECT_THROW(TextureGpu(source, kind.internalFormat, kind.target), core::Exception);
                EXPECT_EQ(pendingError(), GL_NO_ERROR) << "after the constructor";
                continue;
            }
            texture.upload(source);
            EXPECT_EQ(pendingError(), GL_NO_ERROR) << "after upload()";
            texture.download(result);
            EXPECT_EQ(pendingError(), GL_NO_ERROR) << "after download()";
            const cv::Mat held = heldValues(source, kind);
            EXPECT_LE(maxDifference(normalised(result.mat(), bits), held), toleranceOf(kind, bits));

            FilledImage part(8, 6, layout, cv::Scalar::all(7), bits);
            texture.downloadRegion(part, region.x, region.y, region.width, region.height);
            EXPECT_EQ(pendingError(), GL_NO_ERROR) << "after downloadRegion()";
            // Outside the region the fill of 7 must survive, so the expectation starts from the
            // untouched image and only the region takes the texture's values.
            cv::Mat expectedPart = normalised(untouched, bits);
            held(region).copyTo(expectedPart(region));
            EXPECT_LE(maxDifference(normalised(part.mat(), bits), expectedPart), toleranceOf(kind, bits));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Texture, EveryTextureKind, ::testing::ValuesIn(kTextureKinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velnor::tests
