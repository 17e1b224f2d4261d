/*
 * Reads the two multi-threading properties of a component, checks them against its parameters and
 * gathers the problems into one report. The tool configuration is substituted first, parsed second
 * and copied into the settings; the domains property is parsed first, and its names are then
 * substituted only to find errors. An empty report means success; otherwise a single error message
 * goes out and the component is marked as misconfigured.
 */
#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/components/runtime/Messages.h"
#include "Framework/zg/parameters/MTDomains.h"
#include "Framework/zg/parameters/ParameterSubstitution.h"

#include <sstream>

namespace fennick_component_mtdomains_detail {

constexpr char const kIndent[] = "    ";

// The indent matches addQuoted's, so the caret stands under character column, counted from 0, of
// the text quoted above: column 3 gives 4 + 3 = 7 blanks before it.
void addCaret(std::string& report, std::size_t column)
{
    report += kIndent;
    report.append(column, ' ');
    report += zg::msg::runtime::kCaret;
}

void addQuoted(std::string& report, char const* heading, std::string const& text)
{
    report += heading;
    report += kIndent;
    report += text;
    report += '\n';
}

}  // namespace fennick_component_mtdomains_detail

void FennickComponent::parseMTDomains(MTDomainSettings& settings)
{
    using namespace fennick_component_mtdomains_detail;
    settings.error = false;
    std::string report;

    auto const toolConfig = properties_.find("mtdomains_tool_config");
    if (toolConfig != properties_.end()) {
        std::string const& text = toolConfig->second;
        settings.toolConfig = text;
        std::vector<zg::SubstitutionError> errors;
        settings.substitutedToolConfig = zg::substituteParameters(params_, text, errors);
        // The text is quoted once, before the first error; each error then adds its own caret line
        // below it.
        for (std::size_t i = 0; i < errors.size(); ++i) {
            if (i == 0)
                addQuoted(report, zg::msg::runtime::kToolConfigSubstitution, text);
            addCaret(report, errors[i].position);
        }
        std::vector<zg::MTDomainTerm> terms;
        std::ostringstream parserMessages;
        zg::NameCheck const parsed = zg::parseMTDomainsTerm(settings.substitutedToolConfig, terms, &parserMessages);
        if (!parsed.ok) {
            addQuoted(report, zg::msg::runtime::kToolConfigParse, text);
            if (settings.substitutedToolConfig != text)
                addQuoted(report, zg::msg::runtime::kAfterSubstitution, settings.substitutedToolConfig);
            report += parserMessages.str();
        }
        // Terms are copied whatever the parse returned, and their positions count in the
        // substituted text, not in the property as written.
        for (zg::MTDomainTerm const& term : terms) {
            MTDomainToolConfigTerm entry;
            entry.name = term.name.text;
            entry.position = static_cast<std::int32_t>(term.name.begin);
            for (zg::TextToken const& argument : term.arguments)
                entry.arguments.emplace_back(argument.text, static_cast<std::int32_t>(argument.begin));
            settings.toolConfigTerms.push_back(std::move(entry));
        }
    }

    auto const domains = properties_.find("mtdomains");
    if (domains != properties_.end()) {
        std::string const& text = domains->second;
        std::vector<zg::MTDomainTerm> terms;
        std::ostringstream parserMessages;
        zg::NameCheck const parsed = zg::parseMTDomainsTerm(text, terms, &parserMessages);
        if (parsed.ok) {
            bool headed = false;
            for (zg::MTDomainTerm const& term : terms) {
                std::vector<zg::SubstitutionError> errors;
                zg::substituteParameters(params_, term.name.text, errors);
                for (zg::SubstitutionError const& error : errors) {
                    if (!headed)
                        addQuoted(report, zg::msg::runtime::kDomainNameSubstitution, text);
                    headed = true;
                    // The error position counts from the start of the name, so the name's own
                    // offset is added: a name at 6 with an error at 2 puts the caret at column 8.
                    addCaret(report, term.name.begin + error.position);
                }
            }
        } else {
            addQuoted(report, zg::msg::runtime::kDomainsParse, text);
            report += parserMessages.str();
            report += '\n';
        }
    }

    if (report.empty())
        return;
    settings.error = true;
    message(hierarchicalName_ + ": " + report, kSeverityError);
    configurationError_ = true;
}
