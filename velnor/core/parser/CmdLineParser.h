#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace velnor::core::parser {

/// Parses command lines of the form `program -flag -option value`. Anything undeclared is ignored.
class CmdLineParser {
public:
    /// Declares the flag "help". `argv` is kept, not copied.
    CmdLineParser(int argc, char** argv);

    void setAppDescription(std::string description);
    /// Declares a switch; `name` is without the leading minus sign.
    void addFlag(std::string name, std::string description);
    /// Declares a switch that is followed by a value.
    void addOption(std::string name, std::string description, std::string defaultValue, bool mandatory);

    /// Reads the command line. -help, an option without its value and a missing mandatory option are
    /// answered on the standard error stream and end the process with code -255.
    void parse();

    /// Whether the name was given on the command line.
    bool isSet(const std::string& name) const;
    /// The value of an option, "0" or "1" for a flag, or the empty string for an undeclared name.
    std::string getValue(const std::string& name) const;
    bool getValueBool(const std::string& name) const { return getValue(name) == "1"; }
    int getValueInt(const std::string& name) const { return get<int>(name); }
    double getValueDouble(const std::string& name) const { return get<double>(name); }

    /// The value as a stream extracts it; zero if the text does not begin with a T.
    template <typename T>
    T get(const std::string& name) const {
        std::istringstream text(getValue(name));
        T value{};
        text >> value;
        return value;
    }

    /// Prints the table of flags and options, and then `message`, on the standard error stream.
    void printUsage(const std::string& message) const;

private:
    struct t_arg {
        std::string name;
        std::string description;
        std::string value;
        std::string defaultValue;
        bool isSet;
        bool mandatory;
    };

    /// Flags come before options of the same name.
    const t_arg* find(const std::string& name) const;
    void readArguments();

    std::vector<t_arg> mFlags;
    std::vector<t_arg> mOptions;
    char** mArgv;
    int mArgc;
    std::string mAppDescription;
};

}  // namespace velnor::core::parser
