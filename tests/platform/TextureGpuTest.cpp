#include <opencv2/imgproc.hpp>

#include <velnor/core/Exception.h>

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
    explicit Reading(const TextureGpu& texture) {
        bind();
        attachTexture(texture.getTexTargetType(), texture.getTexId(), GL_COLOR_ATTACHMENT0_EXT, 0, 0);
    }
};

cv::Mat converted(const cv::Mat& pixels, int code) {
    cv::Mat result = pixels.clone();
    if (code >= 0) {
        cv::cvtColor(pixels, result, code);
    }
    return result;
}

cv::Mat asRgba(const Image& image) {
    constexpr int kCodes[] = {cv::COLOR_GRAY2RGBA, cv::COLOR_BGR2RGBA, cv::COLOR_RGB2RGBA, -1,
                              cv::COLOR_BGRA2RGBA};
    return converted(image.mat(), kCodes[image.channels()]);
}

cv::Mat fromRgba(const cv::Mat& rgba, Image::ColorChannels layout) {
    constexpr int kCodes[] = {cv::COLOR_RGBA2GRAY, cv::COLOR_RGBA2BGR, cv::COLOR_RGBA2RGB, -1,
                              cv::COLOR_RGBA2BGRA};
    return converted(rgba, kCodes[layout]);
}

using Texture = GlTest;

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
    EXPECT_EQ(glInteger(GL_PACK_ROW_LENGTH), 3);
    EXPECT_EQ(glInteger(GL_UNPACK_ALIGNMENT), 8);
}

TEST_F(Texture, TakesRowsOfAnyLength) {
    const cv::Mat bytes = RandomImage(17, 4, Image::GREYSCALE).mat().clone();
    const IplImage header = cvIplImage(cv::Mat(4, 5, CV_8UC3, bytes.data, 17));
    const Image oddRows(&header);
    const TextureGpu texture(oddRows, GL_RGBA8, GL_TEXTURE_2D);
    EXPECT_EQ(maxDifference(texelsOf(texture, CV_8UC4), asRgba(oddRows)), 0);
}

TEST_F(Texture, ARegionIsClippedAndGoesToTheSamePlace) {
    const RandomImage source(13, 9, Image::RGBA);
    const TextureGpu texture(source, GL_RGBA8, kRectangle);
    const Reading reading(texture);
    const std::pair<cv::Rect, cv::Rect> cases[] = {{{3, 2, 5, 4}, {3, 2, 5, 4}},
                                                   {{-4, 8, 7, 9}, {0, 8, 3, 1}},
                                                   {{9, 1, INT_MAX, 2}, {9, 1, 4, 2}},
                                                   {{20, 2, 5, 4}, {}},
                                                   {{5, 5, -2, 3}, {}}};
    for (const Image::ColorChannels layout : kLayouts) {
        for (const auto& [asked, read] : cases) {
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
    FilledImage narrow(5, 4, Image::RGB), tall(6, 5, Image::RGB),
        doubles(6, 4, Image::RGB, {}, Image::DEPTH_64F);
    for (Image* image : {&narrow, &tall, &doubles}) {
        EXPECT_THROW(texture.download(*image), core::Exception);
        EXPECT_THROW(texture.downloadRegion(*image, 0, 0, 2, 2), core::Exception);
        EXPECT_THROW(texture.upload(*image), core::Exception);
        EXPECT_EQ(cv::norm(image->mat()), 0);
    }
    EXPECT_EQ(maxDifference(texelsOf(texture, CV_8UC3), source.mat()), 0);
    EXPECT_THROW(TextureGpu(-1, 4, GL_UNSIGNED_BYTE, GL_RGB, GL_RGB8, kRectangle), core::Exception);
    EXPECT_THROW(TextureGpu(Image(), GL_RGB8, kRectangle), core::Exception);
}

}  // namespace
}  // namespace velnor::tests
