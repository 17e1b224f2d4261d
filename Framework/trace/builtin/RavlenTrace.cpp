/*
 * Prints simulation events as text lines, through one callback per trace source whose name starts
 * with the Ravlen prefix. The constructor reads the settings; once RegisterSimulation has stored
 * the system trace, updateSources collects the sources that pass the filters, registers onEvent
 * for them with a SourceInfo row as user data, and keeps the registered rows in sources_. A row's
 * first event builds its line format and repeat filter. After that an event goes through the
 * filter, if there is one, and unless dropped on to write. Rows are handed out by address, so a
 * row must outlive its registration.
 */
#include "Framework/trace/builtin/RavlenTrace.h"

#include "Framework/trace/builtin/Messages.h"
#include "Framework/trace/format/LineFormat.h"
#include "Framework/trace/sources/RuvoTrace.h"
#include "Framework/zg/support/GlobStyleMatch.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace zg {
namespace {

namespace text = msg::ravlen;

// Cuts at runs of blanks, tabs and newlines, so no empty words come out: " a  b" gives "a" and
// "b", and an empty or blank value gives an empty list.
std::vector<std::string> splitWords(std::string_view value)
{
    std::vector<std::string> words;
    std::size_t position = 0;
    while (position < value.size()) {
        std::size_t const start = value.find_first_not_of(" \t\n", position);
        if (start == std::string_view::npos)
            break;
        std::size_t end = value.find_first_of(" \t\n", start);
        if (end == std::string_view::npos)
            end = value.size();
        words.emplace_back(value.substr(start, end - start));
        position = end;
    }
    return words;
}

// Sets one low bit per field: 3 fields give 0b111 and 0 fields give 0. Counts from 64 up are split
// off because shifting a 64-bit value by 64 is undefined.
uint64_t allFieldsMask(uint32_t fieldCount)
{
    return fieldCount >= 64 ? ~uint64_t{0} : (uint64_t{1} << fieldCount) - 1;
}

/// Text between the "Ravlen" prefix with its separator and the next ".".
std::string_view categoryOf(std::string_view sourceName)
{
    std::size_t const start = sizeof text::kSourcePrefix;  // prefix and separator
    if (sourceName.size() <= start)
        return {};
    // "Ravlen.core.fetch" leaves "core.fetch" here and returns "core". Without a further dot, find
    // gives npos and the whole rest is the category.
    std::string_view const rest = sourceName.substr(start);
    return rest.substr(0, rest.find('.'));
}

// Treats a key as repeated once it has been seen at all, not just in the previous record: keys 5,
// 7, 5 give false, false, true. The counts live as long as the filter, so the map grows with the
// number of distinct keys.
template <typename T>
class KeyCompareImpl : public RavlenTrace::SourceInfo::KeyCompare
{
public:
    explicit KeyCompareImpl(int64_t offset) : offset_(offset) {}

    bool isRepeat(void const* record) override
    {
        T key;
        // Copied bytewise because the field's place in the record need not be aligned for T.
        std::memcpy(&key, static_cast<unsigned char const*>(record) + offset_, sizeof key);
        // A new key is inserted with count zero, so a nonzero count means an earlier record
        // carried it.
        uint64_t& count = counts_[key];
        last_ = count != 0;
        ++count;
        return last_;
    }
    bool lastResult() override { return last_; }

private:
    int64_t offset_;
    std::map<T, uint64_t> counts_;
    bool last_ = false;
};

/// Follows the verdict of the main event's filter for the event it was given
/// just before.
class KeyCompareSupplementalEvent : public RavlenTrace::SourceInfo::KeyCompare
{
public:
    explicit KeyCompareSupplementalEvent(std::shared_ptr<KeyCompare> main) : main_(std::move(main)) {}

    // Ignores its own record and repeats the main filter's last verdict, so the main event has to
    // pass its filter first. Without a main filter the result stays false and the line is printed.
    bool isRepeat(void const*) override
    {
        if (main_)
            last_ = main_->lastResult();
        return last_;
    }
    bool lastResult() override { return last_; }

private:
    std::shared_ptr<KeyCompare> main_;
    bool last_ = false;
};

// Chooses the key type by size in bytes; the field is compared as an unsigned integer whatever its
// own type. Another size, such as 16, gives null, which onEvent takes as no filter.
std::shared_ptr<RavlenTrace::SourceInfo::KeyCompare> makeKeyCompare(uint16_t size, int64_t offset)
{
    switch (size) {
    case 1:
        return std::make_shared<KeyCompareImpl<uint8_t>>(offset);
    case 2:
        return std::make_shared<KeyCompareImpl<uint16_t>>(offset);
    case 4:
        return std::make_shared<KeyCompareImpl<uint32_t>>(offset);
    case 8:
        return std::make_shared<KeyCompareImpl<uint64_t>>(offset);
    default:
        return nullptr;
    }
}

}  // namespace

RavlenTrace::SourceInfo::SourceInfo(RavlenTrace& owner_, std::string componentPath_, std::string sourceName_,
                                    std::string eventName_, uint64_t fieldMask_, RUVO::v1::TraceSource* source,
                                    SourceDescription description_)
    : owner(owner_), componentPath(std::move(componentPath_)), sourceName(std::move(sourceName_)),
      eventName(std::move(eventName_)), fieldMask(fieldMask_), traceSource(source), description(std::move(description_))
{
}

// Defined here, where LineFormat is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
RavlenTrace::SourceInfo::~SourceInfo() = default;

// Parameters are applied in array order, so for a repeated id the later entry wins. A null name
// becomes empty, and a null array counts as no parameters.
RavlenTrace::RavlenTrace(char const* instanceName, uint32_t count, vexal::VOKAParameterValue_t const* values,
                         bool active)
    : name_(instanceName != nullptr ? instanceName : ""), active_(active),
      suppressedCategories_(splitWords(text::kDefaultSuppressedCategories)), interfaces_(text::kRegistryName, true)
{
    for (uint32_t i = 0; values != nullptr && i < count; ++i) {
        vexal::VOKAParameterValue_t const& value = values[i];
        switch (value.parameterID) {
        case kTraceFile:
            openOutput(value.stringValue);
            break;
        case kSuppressRepeated:
            suppressRepeated_ = value.intValue != 0;
            break;
        case kSuppressSources:
            suppressedSources_ = splitWords(value.stringValue);
            // Returns at once during construction, as systemTrace_ is still null; the lists take
            // effect in RegisterSimulation.
            updateSources();
            break;
        case kSuppressCategories:
            // Replaces the default list instead of adding to it, so an empty value lifts the
            // default suppression.
            suppressedCategories_ = splitWords(value.stringValue);
            updateSources();
            break;
        case kExitOnFirstOutput:
            exitOnFirstOutput_ = value.intValue != 0;
            break;
        case kFilterTags:
            setFilterTags(value.stringValue);
            break;
        default:
            break;
        }
    }
    interfaces_.RegisterInterface(text::kPluginInstanceInterface, 1, this);
}

RavlenTrace::~RavlenTrace()
{
    // The callbacks hold raw pointers to the rows, so they are withdrawn before the output and the
    // members go away.
    unregisterAll();
    closeOutput();
}

vexal::Plexon* RavlenTrace::ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision)
{
    return interfaces_.ObtainInterface(name, minRevision, actualRevision);
}

vexal::VOKAReturn_t RavlenTrace::RegisterSimulation(vexal::Plexon* simulation)
{
    if (simulation == nullptr)
        return vexal::VOKA_STATUS_IllegalArgument;
    vexal::Plexon* const trace = simulation->ObtainInterface(text::kSystemTraceInterface, 0, nullptr);
    if (trace == nullptr)
        return vexal::VOKA_STATUS_IllegalArgument;
    systemTrace_ = static_cast<RUVO::v1::SystemTraceInterface*>(trace);
    updateSources();
    return vexal::VOKA_STATUS_OK;
}

void RavlenTrace::Release()
{
    // The instance must have been created with new, and the caller may not touch it after this
    // call.
    delete this;
}

char const* RavlenTrace::GetName()
{
    return name_.c_str();
}

vexal::VOKAReturn_t RavlenTrace::RegisterSimulationForPhase(vexal::Plexon*, uint32_t)
{
    return vexal::VOKA_STATUS_OK;
}

bool RavlenTrace::SupportsRegistrationPhase(uint32_t phase)
{
    return phase == 0;
}

vexal::VOKAReturn_t RavlenTrace::SetRegistrationPhases(std::set<uint32_t> const&)
{
    return vexal::VOKA_STATUS_OK;
}

// Closing first also sets output_ back to stdout, so with an empty path or a failed open the lines
// go to the standard output.
void RavlenTrace::openOutput(char const* path)
{
    closeOutput();
    traceFilePath_ = path;
    if (traceFilePath_.empty())
        return;
    std::FILE* const file = std::fopen(traceFilePath_.c_str(), "w");
    if (file == nullptr) {
        // Saved at once, since a later library call may overwrite errno.
        int const error = errno;
        std::fprintf(stderr, text::kCannotOpenTraceFile, traceFilePath_.c_str(), std::strerror(error));
        traceFilePath_.clear();
        return;
    }
    output_ = file;
}

// The standard output is flushed but left open, as the rest of the process may still use it.
// Resetting output_ after fclose keeps the stream usable for write and reduces a second call to a
// flush.
void RavlenTrace::closeOutput()
{
    if (output_ == stdout) {
        std::fflush(stdout);
        return;
    }
    std::fclose(output_);
    output_ = stdout;
}

void RavlenTrace::unregisterAll()
{
    for (auto const& row : sources_)
        if (row->eventClass != nullptr)
            row->eventClass->UnregisterCallback(&RavlenTrace::onEvent, row.get());
    sources_.clear();
}

// Words are upper-cased before they are stored, so the case the user typed does not matter. The
// word for all tags, wherever it stands, empties the set, which collectSources takes as no tag
// filter. Rows already registered stay as they are until updateSources runs.
void RavlenTrace::setFilterTags(std::string_view value)
{
    filterTags_.clear();
    for (std::string word : splitWords(value)) {
        for (char& c : word)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (word == text::kAllTags) {
            filterTags_.clear();
            return;
        }
        filterTags_.insert(std::move(word));
    }
}

// Source patterns are tried on the component path and on path and event together: for "top.cpu"
// and "fetch", both "top.cpu" and "top.cpu.fetch". One match in either list hides the source.
bool RavlenTrace::isShown(std::string const& componentPath, std::string const& eventName,
                          std::string const& category) const
{
    std::string const eventPath = componentPath + "." + eventName;
    for (std::string const& pattern : suppressedSources_)
        if (WildcardMatch(pattern, componentPath) || WildcardMatch(pattern, eventPath))
            return false;
    for (std::string const& pattern : suppressedCategories_)
        if (WildcardMatch(pattern, category))
            return false;
    return true;
}

// Only builds candidate rows; their eventClass is still null and nothing is registered. Needs a
// non-null systemTrace_, which updateSources checks beforehand.
std::vector<std::unique_ptr<RavlenTrace::SourceInfo>> RavlenTrace::collectSources()
{
    std::vector<std::unique_ptr<SourceInfo>> rows;
    std::string const prefix = text::kSourcePrefix;
    uint32_t const componentCount = systemTrace_->GetNumOfTraceComponents();
    for (uint32_t c = 0; c < componentCount; ++c) {
        RUVO::v1::ComponentTraceInterface* const component = systemTrace_->GetComponentTrace(c);
        if (component == nullptr || component->ObtainInterface(text::kComponentTraceInterface, 2, nullptr) == nullptr)
            continue;
        char const* const pathText = systemTrace_->GetComponentTracePath(c);
        std::string const path = pathText != nullptr ? pathText : "";
        // Tests the component alone, with empty event and category, so that a hidden component is
        // skipped before its sources are read.
        if (!isShown(path, std::string(), std::string()))
            continue;
        uint32_t const sourceCount = component->GetNumOfTraceSources();
        for (uint32_t s = 0; s < sourceCount; ++s) {
            RUVO::v1::TraceSource* const source = component->GetTraceSourceByIndex(s);
            char const* const nameText = source != nullptr ? source->GetName() : nullptr;
            if (nameText == nullptr)
                continue;
            std::string const name = nameText;
            if (name.compare(0, prefix.size(), prefix) != 0)
                continue;
            std::string category;
            std::string eventName;
            // For "Ravlen.core.fetch" start is 7 and dot is 11, giving category "core" and event
            // "fetch". A name without that second dot keeps both empty and skips the second
            // isShown test, but can still become a row.
            std::size_t const start = prefix.size() + 1;
            std::size_t const dot = start < name.size() ? name.find('.', start) : std::string::npos;
            if (dot != std::string::npos) {
                category = name.substr(start, dot - start);
                eventName = name.substr(dot + 1);
                if (!isShown(path, eventName, category))
                    continue;
            }
            char const* const descriptionText = source->GetDescription();
            SourceDescription description = parseSourceDescription(descriptionText != nullptr ? descriptionText : "");
            // One matching tag is enough; a source without tags drops out as soon as a filter is
            // set.
            if (!filterTags_.empty()) {
                bool tagged = false;
                for (std::string const& tag : filterTags_)
                    tagged = tagged || description.tags.count(tag) != 0;
                if (!tagged)
                    continue;
            }
            rows.push_back(std::make_unique<SourceInfo>(
                *this, path, name, eventName, allFieldsMask(source->GetNumFields()), source, std::move(description)));
        }
    }
    return rows;
}

// Builds the wanted rows afresh and compares them with the table. A source found in both keeps its
// old row, and with it the line format and the keys its filter has seen. An inactive instance
// wants no rows, so the registered ones are withdrawn.
void RavlenTrace::updateSources()
{
    if (systemTrace_ == nullptr)
        return;
    std::vector<std::unique_ptr<SourceInfo>> fresh;
    if (active_)
        fresh = collectSources();
    // The field mask is part of the identity: a source that grows from 3 to 4 fields (mask 7 to
    // 15) gets a new row and event class.
    auto const twins = [](SourceInfo const& a, SourceInfo const& b) {
        return a.componentPath == b.componentPath && a.sourceName == b.sourceName && a.fieldMask == b.fieldMask;
    };
    auto const findTwin = [&twins](std::vector<std::unique_ptr<SourceInfo>> const& list, SourceInfo const& row) {
        for (auto const& other : list)
            if (other && twins(*other, row))
                return true;
        return false;
    };

    for (auto it = sources_.begin(); it != sources_.end();) {
        SourceInfo& row = **it;
        // A row is freed only after unregistering succeeded; otherwise the event class may still
        // call onEvent with its address.
        if (!findTwin(fresh, row) &&
            row.eventClass->UnregisterCallback(&RavlenTrace::onEvent, &row) == vexal::VOKA_STATUS_OK)
            it = sources_.erase(it);
        else
            ++it;
    }

    for (auto& row : fresh) {
        if (findTwin(sources_, *row))
            continue;
        row->eventClass = row->traceSource->CreateEventClass(static_cast<uint32_t>(row->fieldMask));
        if (row->eventClass == nullptr) {
            std::fprintf(stderr, text::kCannotRegister, row->componentPath.c_str(), row->sourceName.c_str());
            continue;
        }
        // Moving the unique_ptr leaves the row itself in place, so the address just given to
        // RegisterCallback stays good.
        if (row->eventClass->RegisterCallback(&RavlenTrace::onEvent, row.get()) == vexal::VOKA_STATUS_OK) {
            sources_.push_back(std::move(row));
            continue;
        }
        // This row is not moved to sources_ and is freed with the fresh list, so the address
        // passed here is valid only until this function returns.
        if (row->eventClass->DumpState(&RavlenTrace::onEvent, row.get()) != vexal::VOKA_STATUS_OK)
            std::fprintf(stderr, text::kCannotRegister, row->componentPath.c_str(), row->sourceName.c_str());
    }

    if (active_ && !sources_.empty()) {
        // Strips the leading path the components have in common. "a.c0." and "a.c1." share "a.c",
        // which is cut back to the last dot, "a.", leaving "c0." and "c1.". If the rows are of a
        // single component, the whole path is shared and the short name is empty.
        std::string shared = sources_.front()->componentPath + ".";
        for (auto const& row : sources_) {
            std::string const path = row->componentPath + ".";
            std::size_t length = 0;
            while (length < shared.size() && length < path.size() && shared[length] == path[length])
                ++length;
            shared.resize(length);
        }
        std::size_t const lastDot = shared.rfind('.');
        shared.resize(lastDot == std::string::npos ? 0 : lastDot + 1);
        for (auto const& row : sources_)
            row->shortComponentName = (row->componentPath + ".").substr(shared.size());
    }
}

// Runs at a row's first event and takes field types and offsets from the event class passed with
// it. A "#" in the event name marks a supplemental row, whose line is indented and carries no
// category or component.
void RavlenTrace::buildLineFormat(SourceInfo& row, RUVO::v1::EventClass& eventClass)
{
    auto format = std::make_unique<LineFormat>();
    std::size_t const mark = row.eventName.find('#');
    bool const supplemental = mark != std::string::npos;
    std::string_view const indentation = supplemental ? "    " : "";
    if (supplemental) {
        format->appendLiteral("    ");
    } else {
        format->appendLiteral(categoryOf(row.sourceName));
        format->appendLiteral(": ");
        format->appendLiteral(row.shortComponentName);
        format->appendLiteral(row.eventName);
        format->appendLiteral(": ");
    }
    if (row.description.display) {
        compileDisplayTemplate(*format, *row.description.display, eventClass, indentation);
    } else {
        format->appendLiteral(row.description.text);
        uint32_t const fieldCount = eventClass.GetNumFields();
        for (uint32_t i = 0; i < fieldCount; ++i) {
            RUVO::v1::EventFieldType* const type = eventClass.GetFieldType(i);
            if (type == nullptr)
                continue;
            format->appendChar(' ');
            format->appendLiteral(type->GetName());
            format->appendChar('=');
            format->addFieldPrinter(static_cast<uint64_t>(eventClass.GetValueOffset(i)), *type, false);
        }
    }
    format->appendChar('\n');
    format->finish();
    row.lineFormat = std::move(format);

    if (supplemental) {
        std::size_t const sourceMark = row.sourceName.find('#');
        // "Ravlen.core.fetch#1" belongs to "Ravlen.core.fetch" in the same component. The main
        // row's filter pointer is copied as it stands now, and that filter is made at the main
        // row's first event, so that event has to come first for its verdict to be followed.
        std::string_view const mainName = std::string_view(row.sourceName).substr(0, sourceMark);
        for (auto const& other : sources_) {
            if (other->componentPath == row.componentPath && other->sourceName == mainName) {
                row.repeatFilter = std::make_shared<KeyCompareSupplementalEvent>(other->repeatFilter);
                break;
            }
        }
        return;
    }
    if (!suppressRepeated_)
        return;
    std::string const keyName = row.description.primaryKey.value_or(text::kDefaultKeyField);
    // A missing key field, a null type or an unsupported key size leaves repeatFilter null, and
    // the row's events are then printed without filtering.
    int32_t const index = eventClass.GetValueIndex(keyName.c_str());
    if (index < 0)
        return;
    RUVO::v1::EventFieldType* const keyType = eventClass.GetFieldType(static_cast<uint32_t>(index));
    if (keyType == nullptr)
        return;
    row.repeatFilter = makeKeyCompare(keyType->GetSize(), eventClass.GetValueOffset(static_cast<uint32_t>(index)));
}

void RavlenTrace::write(SourceInfo& row, void const* record)
{
    // The rows share one buffer, which relies on events not overlapping; it is emptied here so the
    // previous line is not written again.
    outputBuffer_.reset();
    row.lineFormat->render(outputBuffer_, record);
    std::fwrite(outputBuffer_.data(), 1, static_cast<std::size_t>(outputBuffer_.size()), output_);
    if (flush_ || exitOnFirstOutput_)
        std::fflush(output_);
    if (exitOnFirstOutput_) {
        // Users stop a run at the first message by this exit status; the trace
        // file must be complete on disk before the process goes.
        closeOutput();
        std::exit(1);
    }
}

// Being static, it reaches the instance through the row's owner. The filter must see a record
// before the decision to print, because the same call counts the key and keeps the verdict that
// supplemental rows read.
void RavlenTrace::onEvent(void* userData, RUVO::v1::EventClass* eventClass, void const* record)
{
    auto& row = *static_cast<SourceInfo*>(userData);
    if (!row.lineFormat)
        row.owner.buildLineFormat(row, *eventClass);
    if (row.repeatFilter && row.repeatFilter->isRepeat(record))
        return;
    row.owner.write(row, record);
}

}  // namespace zg
