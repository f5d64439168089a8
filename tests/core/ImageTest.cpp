/*
 * Checks `Image` and `TiledImage` through the raw buffer, the OpenCV header and `mat()`, which
 * must agree about the pixels. Row lengths matter in many of the tests, because an image pads its
 * rows to a multiple of four bytes while a header from elsewhere need not. The ways to copy
 * differ: the copy constructor refuses an empty image where `clone` and assignment accept one, and
 * only assignment keeps a red-first label. An assignment may also reuse the header and the buffer,
 * so their addresses and types are checked along with the pixels.
 */
#include <algorithm>
#include <cstring>
#include <filesystem>

#include <opencv2/core/core_c.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sys/stat.h>

#include <velnor/core/Exception.h>
#include <velnor/core/cvdata/TiledImage.h>

#include "support/Capture.h"
#include "support/Images.h"
#include "support/TempDir.h"

namespace velnor::tests {
namespace {

using core::cvdata::TiledImage;

void expectEmpty(const Image& image) {
    EXPECT_EQ(cv::Size(image.width(), image.height()), cv::Size());
    EXPECT_EQ(image.imageBuffer(), nullptr);
    EXPECT_EQ(image.iplImage(), nullptr);
}

TEST(Image, RowsArePaddedToFourBytesAndTheHeaderSaysSo) {
    // A row takes width times channels times bytes per channel, rounded up to a multiple of 4: 5
    // grey pixels of 16 bits need 10 bytes and get 12, 3 BGR pixels of 16 bits need 18 and get 20.
    const struct {
        int width, height;
        Image::ColorChannels channels;
        Image::BitsPerChannel bits;
        int type, rowLength;
    } cases[] = {{640, 480, Image::RGB, Image::DEPTH_8U, CV_8UC3, 1920},
                 {3, 2, Image::GREYSCALE, Image::DEPTH_8U, CV_8UC1, 4},
                 {5, 1, Image::GREYSCALE, Image::DEPTH_16U, CV_16UC1, 12},
                 {3, 1, Image::GREYSCALE, Image::DEPTH_32F, CV_32FC1, 12},
                 {112, 59, Image::RGBA, Image::DEPTH_8U, CV_8UC4, 448},
                 {3, 2, Image::OTHER3, Image::DEPTH_8S, CV_8SC3, 12},
                 {3, 2, Image::BGR, Image::DEPTH_16S, CV_16SC3, 20},
                 {3, 2, Image::BGRA, Image::DEPTH_32S, CV_32SC4, 48},
                 {3, 2, Image::BGR, Image::DEPTH_64F, CV_64FC3, 72}};
    for (const auto& c : cases) {
        const Image image(c.width, c.height, c.channels, c.bits);
        EXPECT_EQ(image.allocatedWidth(), c.rowLength);
        EXPECT_EQ(image.iplImage()->widthStep, c.rowLength);
        const cv::Mat seen = cv::cvarrToMat(image.iplImage());
        EXPECT_EQ(seen.type(), c.type);
        EXPECT_EQ(seen.size(), cv::Size(c.width, c.height));
        EXPECT_EQ(seen.data, image.imageBuffer());
        EXPECT_EQ(Image(image).bitsPerChannel(), c.bits);
    }
}

TEST(Image, CopiesAreDeepAndOnlyAssignmentKeepsARedFirstLabel) {
    for (const auto& [layout, relabelled] :
         {std::pair(Image::RGB, Image::BGR), std::pair(Image::RGBA, Image::BGRA)}) {
        RandomImage source(5, 3, layout);
        source.setTimeStamp(-5);
        // Cloned before the source is wiped, so that pixels shared with the source would show up
        // as zeros in the comparison below.
        const cv::Mat pixels = source.mat().clone();
        const Image copy(source);
        const std::unique_ptr<const Image> clone(source.clone());
        Image assigned;
        assigned = source;
        source.mat().setTo(0);

        for (const Image* image : {&copy, clone.get(), &std::as_const(assigned)}) {
            // Only the label turns from red first to blue first; the bytes keep their order, as
            // the comparison with `pixels` shows.
            EXPECT_EQ(image->channels(), image == &assigned ? layout : relabelled);
            EXPECT_EQ(maxDifference(image->mat(), pixels), 0);
            // None of the three ways to copy carries over the source's -5.
            EXPECT_EQ(image->getTimeStamp(), 0);
        }
    }
}

TEST(Image, ADefaultImageGivenASizeHoldsThreeBytesRedFirst) {
    Image image;
    expectEmpty(image);
    image.resizeMemory(5, 2);
    EXPECT_EQ(image.channels(), Image::RGB);
    EXPECT_EQ(image.mat().type(), CV_8UC3);
    // Five pixels of 3 bytes make 15, padded to 16.
    EXPECT_EQ(image.allocatedWidth(), 16);
}

TEST(Image, TheCloneOfAnEmptyImageKeepsItsLayout) {
    // The loop has to bind a reference, since the copy constructor fails an assertion on an image
    // without pixels.
    for (const Image& empty :
         {Image(0, 0, Image::GREYSCALE, Image::DEPTH_8U), Image(4, 0, Image::BGRA, Image::DEPTH_32F)}) {
        const std::unique_ptr<const Image> clone(empty.clone());
        EXPECT_EQ(clone->iplImage(), nullptr);
        EXPECT_EQ(cv::Size(clone->width(), clone->height()), cv::Size(empty.width(), 0));
        EXPECT_EQ(clone->channels(), empty.channels());
        EXPECT_EQ(clone->nofChannels(), empty.nofChannels());
        EXPECT_EQ(clone->bitsPerChannel(), empty.bitsPerChannel());
    }
}

TEST(Image, AssignmentKeepsTheHeaderAndABufferThatFits) {
    Image image(5, 3, Image::BGR, Image::DEPTH_8U);
    const IplImage* header = image.iplImage();
    const unsigned char* buffer = image.imageBuffer();
    // The region of interest marks this header: finding it after the assignment shows that the
    // header was neither replaced nor reset.
    cvSetImageROI(image.iplImage(), cvRect(1, 1, 2, 2));
    image = RandomImage(5, 3, Image::BGR);
    EXPECT_NE(header->roi, nullptr);
    EXPECT_EQ(image.imageBuffer(), buffer);

    const RandomImage other(9, 4, Image::GREYSCALE, Image::DEPTH_32F);
    image = other;
    image = std::as_const(image);
    EXPECT_EQ(image.iplImage(), header);
    // `cvarrToMat` narrows its view to a region of interest, so a match with all 9 x 4 pixels also
    // needs the region set above to be gone.
    EXPECT_EQ(maxDifference(cv::cvarrToMat(header), other.mat()), 0);

    // The same size in another layout needs rows of another length.
    for (const Image::ColorChannels layout : {Image::GREYSCALE, Image::BGRA}) {
        // Nine floats took 36 bytes a row; grey needs 9, padded to 12, and BGRA needs 36 again.
        const RandomImage source(9, 4, layout);
        image = source;
        EXPECT_EQ(image.allocatedWidth(), source.allocatedWidth());
        EXPECT_EQ(maxDifference(cv::cvarrToMat(header), source.mat()), 0);
    }

    // From here on the image has no header, so `header` must not be used any more.
    image = Image();
    expectEmpty(image);
}

TEST(Image, AssignmentOfAnotherKindWithRowsOfTheSameLengthRetypesTheHeader) {
    // Each pair has rows of 4 or 8 bytes in both images, so the buffer may stay.
    const struct {
        // Two grey bytes are padded to 4 and so match two 16-bit pixels; one BGR pixel of 3 bytes
        // is padded to 4 and matches one 32-bit pixel. An assignment that looked only at the row
        // length would leave the old depth or channel count in the header.
        int width;
        Image::ColorChannels targetChannels, sourceChannels;
        Image::BitsPerChannel targetBits, sourceBits;
    } cases[] = {{2, Image::GREYSCALE, Image::GREYSCALE, Image::DEPTH_8U, Image::DEPTH_16U},
                 {2, Image::GREYSCALE, Image::GREYSCALE, Image::DEPTH_16U, Image::DEPTH_8U},
                 {2, Image::GREYSCALE, Image::GREYSCALE, Image::DEPTH_16U, Image::DEPTH_16S},
                 {2, Image::BGRA, Image::GREYSCALE, Image::DEPTH_8U, Image::DEPTH_32F},
                 {1, Image::GREYSCALE, Image::BGR, Image::DEPTH_32S, Image::DEPTH_8U}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << " pixels of " << c.targetBits << " bits from " << c.sourceBits);
        const RandomImage source(c.width, 3, c.sourceChannels, c.sourceBits);
        Image image(c.width, 3, c.targetChannels, c.targetBits);
        // Should the table be edited, this stops a case that would no longer allow the buffer to
        // stay.
        ASSERT_EQ(image.allocatedWidth(), source.allocatedWidth());
        image = source;

        const IplImage& header = *image.iplImage();
        const cv::Mat seen = cv::cvarrToMat(&header);
        EXPECT_EQ(image.bitsPerChannel(), c.sourceBits);
        EXPECT_EQ(seen.type(), source.mat().type());
        EXPECT_EQ(seen.size(), source.mat().size());
        EXPECT_EQ(seen.data, image.imageBuffer());
        EXPECT_EQ(header.widthStep, source.allocatedWidth());
        EXPECT_EQ(header.imageSize, 3 * source.allocatedWidth());
        EXPECT_EQ(maxDifference(seen, source.mat()), 0);
    }
}

TEST(Image, ACopyOfAHeaderIsLabelledByItsChannelSequence) {
    const struct {
        const char* sequence;
        int type;
        Image::ColorChannels layout;
    } cases[] = {{"RGB", CV_8UC3, Image::RGB},
                 {"BGR", CV_8UC3, Image::BGR},
                 {"RGBA", CV_8UC4, Image::RGBA},
                 {"BGRA", CV_8UC4, Image::BGRA},
                 {"GRAY", CV_16UC1, Image::GREYSCALE}};
    for (const auto& c : cases) {
        cv::Mat pixels(2, 3, c.type);
        cv::randu(pixels, 0, 256);
        IplImage header = cvIplImage(pixels);
        // Four letters fill the field, with no terminating zero, as OpenCV's headers have it.
        std::memset(header.channelSeq, 0, sizeof(header.channelSeq));
        // The field has four bytes: `GRAY` fills it, while `RGB` leaves the last zero set above.
        std::memcpy(header.channelSeq, c.sequence,
                    std::min(std::strlen(c.sequence), sizeof(header.channelSeq)));
        const Image copy(&header);
        EXPECT_EQ(copy.channels(), c.layout) << c.sequence;
        EXPECT_EQ(maxDifference(copy.mat(), pixels), 0) << c.sequence;
    }
}

TEST(Image, HeadersWithAnotherRowLengthAreCopiedRowByRow) {
    // The clone packs its rows into 21 * 3 = 63 bytes, where an `Image` has 64. The window's rows
    // hold 15 bytes at the same step of 63, so copying a padded 16 from its last row would read
    // beyond the buffer.
    const cv::Mat whole = RandomImage(21, 6, Image::BGR).mat().clone();
    // Rows without padding, and a window that ends with the last byte of its buffer.
    for (const cv::Mat& pixels : {whole, whole(cv::Rect(16, 2, 5, 4))}) {
        const IplImage header = cvIplImage(pixels);
        const Image copy(&header);
        Image assigned;
        assigned = copy;
        EXPECT_EQ(maxDifference(copy.mat(), pixels), 0);
        EXPECT_EQ(maxDifference(assigned.mat(), pixels), 0);
        EXPECT_EQ(assigned.allocatedWidth(), (3 * pixels.cols + 3) / 4 * 4);
    }
}

TEST(Image, ImpossibleSizesThrowAndLeaveTheImage) {
    FilledImage image(3, 2, Image::BGRA, {1, 2, 3, 4});
    // Two negative sides have a positive product, so checking the product alone is not enough.
    // 65536 * 4 * 16384 bytes are 2^32, which wraps to 0 in 32 bits.
    for (const cv::Size size : {cv::Size(-1, 4), {4, -1}, {-4, -4}, {65536, 16384}, {INT_MAX, INT_MAX}}) {
        EXPECT_THROW(Image(size.width, size.height, Image::BGRA, Image::DEPTH_8U), core::Exception) << size;
        EXPECT_THROW(image.resizeMemory(size.width, size.height), core::Exception) << size;
    }
    // The six pixels still sum to 6 times (1, 2, 3, 4) after the failed calls.
    EXPECT_EQ(cv::sum(image.mat()), cv::Scalar(6, 12, 18, 24));
    // 65536 columns of cells 65536 pixels wide make a width of 2^32, too large for an `int`.
    EXPECT_THROW(TiledImage(1, 65536, 65536, 1, Image::GREYSCALE, Image::DEPTH_8U), core::Exception);
}

TEST(Image, LoadsAFileAsColourOrReportsThatItCannot) {
    const TempDir dir;
    const RandomImage saved(5, 3, Image::BGR);
    cv::imwrite("picture.png", saved.mat());
    const Image loaded("picture.png");
    EXPECT_EQ(loaded.channels(), Image::BGR);
    EXPECT_EQ(maxDifference(loaded.mat(), saved.mat()), 0);

    // The loader gives one channel for a grey-level PFM, whatever it is asked for.
    const RandomImage levels(5, 3, Image::GREYSCALE);
    cv::Mat greyFile, bgr;
    levels.mat().convertTo(greyFile, CV_32F);  // whole numbers, which the loader keeps as they are
    ASSERT_TRUE(cv::imwrite("grey.pfm", greyFile));
    // The grey file is expected back as three equal channels of 8 bits.
    cv::cvtColor(levels.mat(), bgr, cv::COLOR_GRAY2BGR);
    const Image grey("grey.pfm");
    EXPECT_EQ(grey.channels(), Image::BGR);
    EXPECT_EQ(grey.bitsPerChannel(), Image::DEPTH_8U);
    EXPECT_EQ(maxDifference(grey.mat(), bgr), 0);

    writeFile("text.png", "no picture");
    std::filesystem::create_directory("folder.png");
    ASSERT_EQ(::mkfifo("pipe.png", 0600), 0);  // without a writer, opening it to read would wait
    for (const std::string name : {"missing.png", "text.png", "folder.png", "pipe.png"}) {
        // Only the end is compared, since OpenCV may print warnings of its own first.
        EXPECT_THAT(errorsOf([&] { expectEmpty(Image(name)); }),
                    ::testing::EndsWith("ERROR: Could not load image: " + name + "\n"));
    }
}

TEST(TiledImage, ACellImageFillsItsCellAlsoAfterAnAssignment) {
    TiledImage source(2, 3, 7, 5, Image::GREYSCALE, Image::DEPTH_8U);
    source.mat().setTo(9);
    TiledImage tiled(1, 1, 2, 2, Image::BGR, Image::DEPTH_32F);
    // The assignment has to take over the grid as well: one cell of 2 x 2 pixels becomes 2 rows
    // and 3 columns of cells 7 wide and 5 high. With the old grid the next call would be out of
    // range.
    tiled = source;
    RandomImage cell(7, 5, Image::GREYSCALE);
    tiled.setCellImage(1, 2, &cell);

    cv::Mat expected(10, 21, CV_8U, cv::Scalar(9));
    // The cell in row 1, column 2 starts at x = 2 * 7 = 14 and y = 1 * 5 = 5; all other cells keep
    // the 9.
    cell.mat().copyTo(expected({14, 5, 7, 5}));
    EXPECT_EQ(maxDifference(cv::cvarrToMat(tiled.iplImage()), expected), 0);

    RandomImage colour(7, 5, Image::BGR);
    // A wrong number of channels surfaces as OpenCV's exception, a wrong index or size as a failed
    // assertion.
    EXPECT_THROW(tiled.setCellImage(0, 0, &colour), cv::Exception);
    EXPECT_ASSERTION(tiled.setCellImage(2, 0, &cell), "cell row index is out of range");
    EXPECT_ASSERTION(tiled.setCellImage(0, 0, &source), "img->width() == mCellWidth");
}

TEST(Image, MisuseFailsAnAssertion) {
    const Image empty;
    // The braces matter: as a statement, `Image(empty);` would declare a new variable named
    // `empty` and copy nothing.
    EXPECT_ASSERTION(Image{empty}, "Source image doesn't exist");
    EXPECT_ASSERTION(Image(2, 2, Image::ColorChannels(6), Image::DEPTH_8U),
                     "not supported number of mChannels");
    EXPECT_ASSERTION(Image(2, 2, Image::BGR, Image::BitsPerChannel(24)), "This depth is not implemented!");
}

}  // namespace
}  // namespace velnor::tests
