/*
 * Turns the checks of an example into printed result lines and one exit code. The constructor
 * reads the output folder, and the checks and pictures that follow all go through report, which
 * remembers a failure. Times are printed but cannot fail. contactSheet stands apart: it composes a
 * picture that a caller can hand to save.
 */
#include "common/Example.h"

#include <cmath>
#include <iostream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace velnor::examples {

Example::Example(int argc, char** argv, const std::string& description) {
    core::parser::CmdLineParser parser(argc, argv);
    start(parser, description);
}

void Example::start(core::parser::CmdLineParser& parser, const std::string& description) {
    parser.setAppDescription(description);
    // Has to be declared before parse runs. Options of the example's own are already in the parser
    // by then.
    parser.addOption("out", "folder that receives the pictures", ".", false);
    parser.parse();
    mOutputDir = parser.getValue("out");
    report(description, true);
}

void Example::compare(const std::string& what, double recovered, double truth, double tolerance) {
    report(cv::format("%-44s %10.3f   truth %.3f, off by at most %.3f", what.c_str(), recovered, truth,
                      tolerance),
           std::abs(recovered - truth) <= tolerance);
}

void Example::limit(const std::string& what, double error, double limit) {
    report(cv::format("%-44s %10.3f   at most %.3f", what.c_str(), error, limit), error <= limit);
}

void Example::count(const std::string& what, std::size_t counted, std::size_t truth) {
    report(cv::format("%-44s %10zu   truth %zu, exactly", what.c_str(), counted, truth), counted == truth);
}

void Example::atLeast(const std::string& what, int counted, int least) {
    report(cv::format("%-44s %10d   at least %d", what.c_str(), counted, least), counted >= least);
}

void Example::save(const std::string& fileName, const cv::Mat& picture) {
    // A picture that cannot be written counts as a failure like a wrong value, since imwrite then
    // returns false.
    report("picture: " + fileName, cv::imwrite(mOutputDir + "/" + fileName, picture));
}

void Example::reportTime(const std::string& what, std::chrono::duration<double, std::milli> elapsed) {
    std::cout << cv::format("result: %-44s %10.3f ms", what.c_str(), elapsed.count()) << std::endl;
}

void Example::report(const std::string& line, bool good) {
    std::cout << "result: " << line << (good ? "" : "   FAILED") << std::endl;
    // Once set, the flag stays: a later good result does not clear it.
    mFailed = mFailed || !good;
}

cv::Mat contactSheet(const std::vector<std::pair<std::string, cv::Mat>>& pictures, int columns) {
    constexpr int kLabelHeight = 22;
    constexpr int kGap = 4;
    const cv::Size size = pictures.front().second.size();
    const cv::Size cell = size + cv::Size(kGap, kLabelHeight);
    // Rounds up, so five pictures in two columns take three rows.
    const int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;

    cv::Mat sheet(rows * cell.height + kGap, columns * cell.width + kGap, CV_8UC3, cv::Scalar::all(60));
    int index = 0;
    for (const auto& [label, picture] : pictures) {
        // For pictures of 400 x 300 in two columns, index 3 lands at (408, 344): one cell of 404 x
        // 322 right and down from (4, 22).
        const cv::Point corner(kGap + index % columns * cell.width,
                               kLabelHeight + index / columns * cell.height);
        // A view into the sheet. Size and type match what is written, so OpenCV fills these pixels
        // in place; a picture of another size would get memory of its own and leave the sheet
        // blank.
        cv::Mat place = sheet(cv::Rect(corner, size));
        if (picture.channels() == 1) {
            cv::cvtColor(picture, place, cv::COLOR_GRAY2BGR);
        } else {
            picture.copyTo(place);
        }
        cv::putText(sheet, label, corner + cv::Point(2, -6), cv::FONT_HERSHEY_SIMPLEX, 0.45,
                    cv::Scalar::all(255), 1, cv::LINE_AA);
        ++index;
    }
    return sheet;
}

}  // namespace velnor::examples
