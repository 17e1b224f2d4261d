#ifndef FRAMEWORK_TRACE_CPI_CPIPERCLASSPARSER_H
#define FRAMEWORK_TRACE_CPI_CPIPERCLASSPARSER_H

// Reads one CPI definition file, with the files it includes, into a
// Definitions store. Every problem is reported on the standard error stream
// with the file name and, where there is one, the line. A parser performs one
// LoadFile and is used by one thread at a time; parsers share nothing but the
// standard error stream and the process environment.

#include "Framework/trace/cpi/CPIDefinitions.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CPIPerClassParser
{
public:
    /// The path with which the file was opened.
    std::string fileName;
    CPIPerClass::Definitions definitions;

    /// 0 when the file and everything it includes was read, resolved, sorted
    /// and checked; -1 after reporting why not. parent is the store of the
    /// including file, or null for a top-level file. Never throws.
    int LoadFile(std::string const& path, CPIPerClass::Definitions const* parent);

    /// Number of name=value attributes in a directive's attribute text, or
    /// -1 after reporting a syntax error for the line.
    int CountAttributes(std::string const& text, unsigned lineNumber);
    /// Reads the comma-separated list attribute name into list, which must
    /// be empty. False when absent or ill formed (reported; list emptied).
    bool GetStringListAttribute(std::string const& text, std::string const& name, std::vector<std::string>& list);

    /// Derives the mixed classes and groups of every group that names
    /// mix-ins; run after the last line. parent is as for LoadFile.
    bool ResolveMixIns(CPIPerClass::Definitions const* parent);
    /// Adds the group mixed with the mix-in, and below it every mixed member,
    /// to definitions. Members are looked up in definitions, else in parent.
    /// A group that contains itself, or groups nested more than 64 deep,
    /// are reported and fail.
    bool MixGroup(CPIPerClass::InstructionGroup const& group, CPIPerClass::MixIn const& mixIn,
                  CPIPerClass::Definitions& definitions, CPIPerClass::Definitions const* parent);
    /// Adds the class mixed with the mix-in to definitions.
    bool MixClass(CPIPerClass::InstructionClass const& instructionClass, CPIPerClass::MixIn const& mixIn,
                  CPIPerClass::Definitions& definitions);

private:
    // A file being read, from the top-level file down to this one: the name
    // it was opened with and the name that identifies it (its canonical path
    // when that resolves).
    struct OpenFile
    {
        std::string name;
        std::string identity;
    };

    int loadLines(CPIPerClass::Definitions const* parent);
    bool MixGroupIn(CPIPerClass::InstructionGroup const& group, CPIPerClass::MixIn const& mixIn,
                    CPIPerClass::Definitions& definitions, CPIPerClass::Definitions const* parent,
                    std::vector<std::string>& chain);

    bool ParseLine(std::string const& line, unsigned lineNumber);
    bool ParseDefineCpi(std::string const& line, std::size_t keywordEnd, unsigned lineNumber);
    bool ParseDefineClass(std::string const& line, std::size_t keywordEnd, unsigned lineNumber);
    bool ParseDefineGroup(std::string const& line, std::size_t keywordEnd, unsigned lineNumber);
    bool ParseMapCpu(std::string const& line, std::size_t keywordEnd, unsigned lineNumber);
    bool ParseDefineCpuType(std::string const& line, std::size_t keywordEnd, unsigned lineNumber);
    bool ParseDefaults(std::string const& line, std::size_t keywordEnd, unsigned lineNumber);
    bool ParseInclude(std::string const& line, std::size_t keywordEnd, unsigned lineNumber);
    bool ParseDefineMixIn(std::string const& line, std::size_t keywordEnd, unsigned lineNumber);

    /// The name after the keyword and the attribute text after it. With
    /// checkRule, a name breaking the name rule gives Invalid (tested before
    /// Missing: no name, or a name with nothing after it).
    enum class NameResult
    {
        Ok,
        Missing,
        Invalid
    };
    NameResult GetNameProperty(std::string const& line, std::size_t keywordEnd, bool checkRule, std::string& name,
                               std::string& attributes) const;
    /// GetNameProperty that reports: invalidMessage when the name breaks the
    /// name rule (null: the rule is not tested), missingMessage when there is
    /// no name. False after a report.
    bool TakeNameProperty(std::string const& line, std::size_t keywordEnd, unsigned lineNumber,
                          char const* invalidMessage, char const* missingMessage, std::string& name,
                          std::string& attributes);

    /// Position of the "=" of the attribute, searched from start; npos when
    /// absent.
    static std::size_t FindAttribute(std::string const& text, std::string const& name, std::size_t start);
    /// End of the value token that begins at or after pos (blanks skipped);
    /// npos when there is none. begin receives its first character.
    static std::size_t GetValueEnd(std::string const& text, std::size_t pos, std::size_t& begin);
    static bool GetStringAttribute(std::string const& text, std::string const& name, std::string& value);
    /// The Mask and Value attributes of a class or mix-in; reports the first
    /// one missing.
    bool GetMaskAndValue(std::string const& attributes, unsigned lineNumber, uint32_t& mask, uint32_t& value);
    /// end receives the position after the value token.
    static bool GetIntAttribute(std::string const& text, std::string const& name, std::size_t start, uint32_t& value,
                                std::size_t& end);
    static bool GetDoubleAttribute(std::string const& text, std::string const& name, double& value);
    bool GetCpiAttributes(std::string const& line, std::string const& attributes, unsigned lineNumber,
                          std::string& iset, std::string& cpuType, double& cpi);
    bool GetFilePathAttribute(std::string const& line, std::string const& attributes, unsigned lineNumber,
                              std::string& path);
    /// The first readable candidate for an include path, or empty; tried
    /// receives every candidate in the order tried.
    std::string ResolveIncludePath(std::string const& path, std::vector<std::string>& tried) const;

    void ReportLineError(unsigned lineNumber, std::string const& line, char const* message) const;
    void ReportError(unsigned lineNumber, std::string const& message) const;
    void ReportFileError(std::string const& message) const;

    /// The files being read above this one, then this one.
    std::vector<OpenFile> openFiles_;
};

#endif
