#ifndef FRAMEWORK_TRACE_CPI_CPIPERCLASSPARSER_H
#define FRAMEWORK_TRACE_CPI_CPIPERCLASSPARSER_H

// Reads one CPI definition file, with the files it includes, into a
// Definitions store. Every problem is reported on the standard error stream
// with the file name and, where there is one, the line. A parser performs one
// LoadFile and is used by one thread at a time.

#include "Framework/trace/cpi/CPIDefinitions.h"

#include <string>

class CPIPerClassParser
{
public:
    /// The path with which the file was opened.
    std::string fileName;
    CPIPerClass::Definitions definitions;

    /// 0 when the file and everything it includes was read, resolved, sorted
    /// and checked; -1 after reporting why not. parent is the store of the
    /// including file, or null for a top-level file.
    int LoadFile(std::string const& path, CPIPerClass::Definitions const* parent);
};

#endif
