#include <algorithm>
#include <climits>
#include <cstring>
#include <iostream>
#include <utility>
#include <vector>

#include <opencv2/core/core_c.h>
#include <opencv2/imgcodecs.hpp>

#include <velnor/core/Exception.h>
#include <velnor/core/cvdata/Image.h>
#include <velnor/core/util/detail/RegularFile.h>

namespace velnor::core::cvdata {

namespace {

constexpr std::pair<Image::BitsPerChannel, unsigned int> kIplDepths[] = {
    {Image::DEPTH_8U, IPL_DEPTH_8U},   {Image::DEPTH_16U, IPL_DEPTH_16U}, {Image::DEPTH_32F, IPL_DEPTH_32F},
    {Image::DEPTH_64F, IPL_DEPTH_64F}, {Image::DEPTH_8S, IPL_DEPTH_8S},   {Image::DEPTH_16S, IPL_DEPTH_16S},
    {Image::DEPTH_32S, IPL_DEPTH_32S}};

int toIplDepth(Image::BitsPerChannel wanted) {
    for (const auto& [bits, depth] : kIplDepths) {
        if (bits == wanted) {
            return static_cast<int>(depth);
        }
    }
    assert(0 && "Image: This depth is not implemented!");
    return 0;
}

Image::BitsPerChannel fromIplDepth(int wanted) {
    for (const auto& [bits, depth] : kIplDepths) {
        if (static_cast<int>(depth) == wanted) {
            return bits;
        }
    }
    assert(0 && "Image: This depth is not implemented!");
    return Image::DEPTH_8U;
}

int channelCount(Image::ColorChannels channels) {
    switch (channels) {
        case Image::GREYSCALE:
            return 1;
        case Image::BGR:
        case Image::RGB:
        case Image::OTHER3:
            return 3;
        case Image::RGBA:
        case Image::BGRA:
            return 4;
    }
    assert(0 && "not supported number of mChannels");
    return 1;
}

Image::ColorChannels layoutOf(const IplImage& header, Image::ColorChannels fallback) {
    const auto beginsWith = [&](const char* prefix) {
        return std::strncmp(header.channelSeq, prefix, std::strlen(prefix)) == 0;
    };
    switch (header.nChannels) {
        case 3:
            if (beginsWith("BG")) {
                return Image::BGR;
            }
            return beginsWith("R") || channelCount(fallback) != 3 ? Image::RGB : fallback;
        case 4:
            return beginsWith("BGR") ? Image::BGRA : Image::RGBA;
        default:
            return Image::GREYSCALE;
    }
}

long long pixelBytesPerRow(int width, int nofChannels, Image::BitsPerChannel bits) {
    return static_cast<long long>(width) * nofChannels * std::abs(bits) / 8;
}

long long roundUp(long long bytes, int alignment) {
    return (bytes + alignment - 1) / alignment * alignment;
}

/// Decoded pixels as 8-bit BGR, as the loader's colour mode promises: grey is copied into all three
/// channels, alpha is dropped, and other depths keep their values, saturated to 0..255 as the loader does for
/// the levels of a PFM. Empty for pixels without a layout of grey or colour.
cv::Mat asBgr8(const cv::Mat& decoded) {
    if (decoded.type() == CV_8UC3) {
        return decoded;
    }
    std::vector<cv::Mat> planes;
    cv::split(decoded, planes);
    if (planes.size() == 2 || planes.size() == 4) {
        planes.pop_back();  // alpha
    }
    if (planes.size() == 1) {
        planes.assign(3, planes.front());
    }
    if (planes.size() != 3) {
        return {};
    }
    cv::Mat bgr;
    cv::merge(planes, bgr);
    bgr.convertTo(bgr, CV_8U);
    return bgr;
}

/// The pixels of a regular file as 8-bit BGR, or an empty matrix. The file is read whole before it is
/// decoded, so that a FIFO or a device is refused without waiting for it. A few formats come out of the
/// decoder in another layout in spite of the request: a grey-level PFM as one channel.
cv::Mat loadColour(const std::string& fileName) {
    std::string bytes;
    if (util::detail::readRegularFile(fileName.c_str(), bytes) != util::detail::FileRead::Read ||
        bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        return {};
    }
    try {
        const cv::Mat encoded(1, static_cast<int>(bytes.size()), CV_8UC1, bytes.data());
        return asBgr8(cv::imdecode(encoded, cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION));
    } catch (const cv::Exception&) {  // a header that claims an absurd size
        return {};
    }
}

}  // namespace

void Image::HeaderDeleter::operator()(IplImage* header) const {
    cvReleaseImageHeader(&header);
}

Image::Image() : TimedData(IMAGE) {}

Image::Image(int width, int height, ColorChannels channels, BitsPerChannel bits) : Image() {
    setChannels(channels);
    mBitsPerChannel = bits;
    resizeMemory(width, height);
}

Image::Image(const IplImage* image) : Image() {
    copyFromOpencvHeader(image);
}

Image::Image(const std::string& fileName) : Image() {
    const cv::Mat loaded = loadColour(fileName);
    if (loaded.empty()) {
        std::cerr << "ERROR: Could not load image: " << fileName << std::endl;
        return;
    }
    setChannels(BGR);
    resizeMemory(loaded.cols, loaded.rows);
    loaded.copyTo(mat());
}

Image::Image(const Image& image) : TimedData(image) {
    assert(CV_IS_IMAGE(image.iplImage()) &&
           "Source image doesn't exist, can't use the copy constructor 'cvdata::Image(const Image& image)'.");
    copyFromOpencvHeader(image.iplImage());
}

Image::~Image() = default;

Image& Image::operator=(const Image& image) {
    if (this == &image) {
        return *this;
    }
    const long long widthStep = roundUp(
        pixelBytesPerRow(image.mWidth, channelCount(image.mChannels), image.mBitsPerChannel), image.mAlign);
    const bool resized = mWidth != image.mWidth || mHeight != image.mHeight || mWidthStep != widthStep;
    const bool retyped = mChannels != image.mChannels || mBitsPerChannel != image.mBitsPerChannel;
    if (resized) {
        allocate(image.mWidth, image.mHeight, widthStep);
    }
    mAlign = image.mAlign;
    mBitsPerChannel = image.mBitsPerChannel;
    setChannels(image.mChannels);
    if (resized || retyped) {  // otherwise the header keeps its region of interest
        updateOpencvHeader();
    }
    copyRows(image.imageBuffer(), image.mWidthStep);
    return *this;
}

Image* Image::clone() const {
    if (!mIplImage) {  // no header to read the layout from
        return new Image(mWidth, mHeight, mChannels, mBitsPerChannel);
    }
    return new Image(iplImage());
}

cv::Mat Image::mat() const {
    if (!mIplImage) {
        return {};
    }
    IplImage whole = *mIplImage;
    whole.roi = nullptr;
    return cv::cvarrToMat(&whole);
}

void Image::setChannels(ColorChannels channels) {
    setNofChannels(channels);
    mChannels = channels;
}

void Image::setNofChannels(ColorChannels channels) {
    mNofChannels = channelCount(channels);
}

void Image::resizeMemory(int width, int height) {
    allocate(width, height, roundUp(pixelBytesPerRow(width, mNofChannels, mBitsPerChannel), mAlign));
    updateOpencvHeader();
}

void Image::updateOpencvHeader() {
    const int depth = toIplDepth(mBitsPerChannel);
    if (!mImageData) {
        mIplImage.reset();
        return;
    }
    const CvSize size = cvSize(mWidth, mHeight);
    if (mIplImage) {
        cvResetImageROI(mIplImage.get());
        cvInitImageHeader(mIplImage.get(), size, depth, mNofChannels, IPL_ORIGIN_TL, IPL_ALIGN_4BYTES);
    } else {
        mIplImage.reset(cvCreateImageHeader(size, depth, mNofChannels));
    }
    cvSetData(mIplImage.get(), mImageData.get(), mWidthStep);
    mIplImage->widthStep = mWidthStep;  // cvSetData drops the padding of a single row
    mIplImage->imageSize = mWidthStep * mHeight;
}

void Image::updateFromOpencvHeader(const IplImage* image) {
    assert((image->nChannels == 1) || (image->nChannels == 3) || (image->nChannels == 4));
    allocate(image->width, image->height, image->widthStep);
    setChannels(layoutOf(*image, mChannels));
    mBitsPerChannel = fromIplDepth(image->depth);
    mAlign = std::max(image->align, 1);
    updateOpencvHeader();
}

void Image::copyFromOpencvHeader(const IplImage* image) {
    if (!image || !image->imageData) {
        resizeMemory(0, 0);
        return;
    }
    updateFromOpencvHeader(image);
    copyRows(reinterpret_cast<const unsigned char*>(image->imageData), image->widthStep);
}

void Image::allocate(int width, int height, long long widthStep) {
    // The limit is that of the header, which counts the bytes in an int.
    if (width < 0 || height < 0 || widthStep < 0 || widthStep > INT_MAX || widthStep * height > INT_MAX) {
        throw Exception("ERROR: An image cannot have the size " + std::to_string(width) + "x" +
                        std::to_string(height) + "!");
    }
    const long long size = width > 0 ? widthStep * height : 0;
    mImageData.reset(size > 0 ? new unsigned char[size] : nullptr);
    mWidth = width;
    mHeight = height;
    mWidthStep = static_cast<int>(widthStep);
}

void Image::copyRows(const unsigned char* source, int sourceStep) {
    if (!mImageData) {
        return;
    }
    // Pixels only: the source may be a window into a larger image, with no padding behind its last row.
    const auto bytes =
        std::min<std::size_t>(pixelBytesPerRow(mWidth, mNofChannels, mBitsPerChannel), sourceStep);
    for (std::ptrdiff_t row = 0; row < mHeight; ++row) {
        unsigned char* destination = mImageData.get() + row * mWidthStep;
        std::memcpy(destination, source + row * sourceStep, bytes);
        std::memset(destination + bytes, 0, mWidthStep - bytes);
    }
}

}  // namespace velnor::core::cvdata
