#pragma once

#include <memory>
#include <string>

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types_c.h>

#include <velnor/core/cvdata/TimedData.h>

namespace velnor::core::cvdata {

/// An image that owns its pixels and shows them to OpenCV, as a cv::Mat or an IplImage, without a copy.
///
/// Row 0 is the top row, and rows are padded to a multiple of four bytes. Copies are deep. An image without
/// pixels is empty: it has no buffer and no header. A negative size, or one of 2 GiB or more, throws
/// core::Exception and leaves the image as it was.
///
/// @note The copy constructor and clone() read the layout from the OpenCV header, which always says
/// blue-green-red: the copy of an `RGB` image has the same bytes but is labelled `BGR`, and that of an `RGBA`
/// image `BGRA`. Assignment keeps the label.
class Image : public TimedData {
public:
    enum ColorChannels : int { GREYSCALE = 0, BGR = 1, RGB = 2, RGBA = 3, BGRA = 4, OTHER3 = 5 };

    /// The number of bits; negative for signed integers.
    enum BitsPerChannel : int {
        DEPTH_8U = 8,
        DEPTH_16U = 16,
        DEPTH_32F = 32,
        DEPTH_64F = 64,
        DEPTH_8S = -8,
        DEPTH_16S = -16,
        DEPTH_32S = -32
    };

    /// An empty 8-bit `RGB` image.
    Image();
    /// The pixels are not cleared.
    Image(int width, int height, ColorChannels channels, BitsPerChannel bits);
    /// Copies the whole image behind a header of 1, 3 or 4 channels, and keeps its row length. Three
    /// channels in a sequence that is neither blue-first nor red-first are labelled `RGB`.
    explicit Image(const IplImage* image);
    /// Loads a file as 8-bit `BGR`. What OpenCV decodes into another layout in spite of the request is
    /// converted: a grey-level PFM gets its levels, saturated to 0..255, in all three channels. A file that
    /// does not load, and anything that is not a regular file (a directory, a FIFO, a device), is reported on
    /// the standard error stream without waiting and gives an empty image.
    explicit Image(const std::string& fileName);
    /// @pre `image` is not empty
    Image(const Image& image);
    ~Image() override;

    /// Takes size, layout, depth and pixels. Buffer and header stay where they are if those are the same.
    Image& operator=(const Image& image);

    /// A copy that the caller owns. That of an empty image is empty, with the same size, layout and depth.
    virtual Image* clone() const;

    ColorChannels channels() const { return mChannels; }
    virtual int nofChannels() const { return mNofChannels; }
    BitsPerChannel bitsPerChannel() const { return mBitsPerChannel; }
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    /// The row length in bytes, padding included.
    int allocatedWidth() const { return mWidthStep; }
    unsigned char* imageBuffer() const { return mImageData.get(); }
    IplImage* iplImage() const { return mIplImage.get(); }

    /// A view of all pixels, valid until the image is resized or destroyed. As the output of an OpenCV
    /// function it must already have the result's size and type, or OpenCV writes somewhere else.
    cv::Mat mat() const;

    /// Changes the label and the channel count; neither the buffer nor the header follows.
    void setChannels(ColorChannels channels);
    /// Sets the channel count to that of a layout.
    void setNofChannels(ColorChannels channels);
    /// Replaces the buffer by an uncleared one of the given size.
    void resizeMemory(int width, int height);
    /// Makes the header describe the buffer, without a region of interest.
    void updateOpencvHeader();

protected:
    /// Takes size, layout, depth, alignment and row length from a header, with a new buffer to match.
    void updateFromOpencvHeader(const IplImage* image);
    /// Becomes a copy of the image behind a header; a null header gives an empty image.
    void copyFromOpencvHeader(const IplImage* image);

private:
    struct HeaderDeleter {
        void operator()(IplImage* header) const;
    };

    void allocate(int width, int height, long long widthStep);
    void copyRows(const unsigned char* source, int sourceStep);

    std::unique_ptr<unsigned char[]> mImageData;
    int mWidthStep = 0;
    int mWidth = 0;
    int mHeight = 0;
    ColorChannels mChannels = RGB;
    int mNofChannels = 3;
    BitsPerChannel mBitsPerChannel = DEPTH_8U;
    int mAlign = 4;
    std::unique_ptr<IplImage, HeaderDeleter> mIplImage;
};

}  // namespace velnor::core::cvdata
