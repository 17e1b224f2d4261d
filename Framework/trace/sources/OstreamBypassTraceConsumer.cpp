#include "Framework/trace/sources/OstreamBypassTraceConsumer.h"

#include "Framework/trace/sources/EventSourceBase.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include <cstdlib>
#include <iomanip>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tq {

/// The printer behind OstreamBypassTraceConsumer::create.
class impl_t final : public OstreamBypassTraceConsumer
{
public:
    impl_t(std::ostream* stream, Settings settings);
    ~impl_t() override;

    impl_t(impl_t const&) = delete;
    impl_t& operator=(impl_t const&) = delete;

    void writePointer(void* record, uint32_t field, void const* pointer) override;
    void writeString(void* record, uint32_t field, char const* text) override;
    void writeBytes(void* record, uint32_t field, void const* data, uint32_t length) override;
    void writeUInt64(void* record, uint32_t field, uint64_t value) override { writeInteger(record, field, value); }
    void writeInt64(void* record, uint32_t field, int64_t value) override { writeSigned(record, field, value); }
    void writeULong(void* record, uint32_t field, unsigned long value) override { writeInteger(record, field, value); }
    void writeLong(void* record, uint32_t field, long value) override { writeSigned(record, field, value); }
    void writeUInt(void* record, uint32_t field, uint32_t value) override { writeInteger(record, field, value); }
    void writeInt(void* record, uint32_t field, int32_t value) override { writeSigned(record, field, value); }
    void writeUShort(void* record, uint32_t field, uint16_t value) override { writeInteger(record, field, value); }
    void writeShort(void* record, uint32_t field, int16_t value) override { writeSigned(record, field, value); }
    void writeUChar(void* record, uint32_t field, unsigned char value) override { writeInteger(record, field, value); }
    void writeSChar(void* record, uint32_t field, signed char value) override { writeSigned(record, field, value); }
    void writeChar(void* record, uint32_t field, char value) override
    {
        writeSigned(record, field, static_cast<signed char>(value));
    }
    void writeBool(void* record, uint32_t field, bool value) override;
    void writeSized(void* record, uint32_t field, uint64_t value, uint32_t /*size*/) override
    {
        writeInteger(record, field, value);
    }
    void endEvent(void* record) override;
    void registerSource(zg::EventSourceBase* source) override;
    void unregisterSource(zg::EventSourceBase* source, void* record) override;
    void attachSource(zg::EventSourceBase* source) override;
    void attachHiddenSource(zg::EventSourceBase* source) override;

private:
    /// What one source prints, made when it registers; the source hands it
    /// back on every call.
    struct Record
    {
        zg::EventSourceBase* source = nullptr;
        bool noFields = true;
        std::string displayName;
        std::vector<std::string> prefixes;  // one per field; one in all without fields
        uint32_t enumMask = 0;              // fields printed by value name
    };

    struct Entry
    {
        zg::EventSourceBase* source;
        std::unique_ptr<Record> record;  // null while only attached
    };

    void writeSigned(void* record, uint32_t field, int64_t value)
    {
        writeInteger(record, field, static_cast<uint64_t>(value));
    }
    void writeInteger(void* record, uint32_t field, uint64_t value);
    void writePrefix(Record const& record, uint32_t field);
    void saveState();
    void restoreState();
    Entry* find(zg::EventSourceBase const* source);
    void fillRecord(Record& record) const;

    std::vector<Entry> sources_;
    std::ostream* stream_;
    bool detachOnDestroy_;
    bool stateSaved_ = false;
    std::ios_base::fmtflags savedFlags_{};
    std::streamsize savedWidth_ = 0;
    char savedFill_ = ' ';
    int32_t format_;
    bool showHidden_ = false;
};

OstreamBypassTraceConsumer* OstreamBypassTraceConsumer::create(std::ostream* stream, Settings settings)
{
    return new impl_t(stream, settings);
}

void OstreamBypassTraceConsumer::attachSource(zg::EventSourceBase* /*source*/) {}

void OstreamBypassTraceConsumer::attachHiddenSource(zg::EventSourceBase* /*source*/) {}

impl_t::impl_t(std::ostream* stream, Settings settings)
    : stream_(stream), detachOnDestroy_(settings.detachOnDestroy), format_(settings.format)
{
    std::string value;
    if (VLMEnvironmentVariables::get_env_if_present("TOVARO_SHOW_HIDDEN_TRACE_SOURCES", value, true))
        showHidden_ = std::strtol(value.c_str(), nullptr, 0) != 0;
}

impl_t::~impl_t()
{
    if (!detachOnDestroy_)
        return;
    // A source handed a null consumer unregisters from this one, which takes
    // it off the list.
    while (!sources_.empty()) {
        zg::EventSourceBase* source = sources_.back().source;
        source->setBypass(nullptr, nullptr, false);
        if (!sources_.empty() && sources_.back().source == source)
            sources_.pop_back();
    }
}

impl_t::Entry* impl_t::find(zg::EventSourceBase const* source)
{
    for (Entry& entry : sources_)
        if (entry.source == source)
            return &entry;
    return nullptr;
}

void impl_t::registerSource(zg::EventSourceBase* source)
{
    auto owned = std::make_unique<Record>();
    Record* record = owned.get();
    record->source = source;
    Entry* entry = find(source);
    if (entry == nullptr) {
        sources_.push_back(Entry{source, nullptr});
        entry = &sources_.back();
    }
    std::unique_ptr<Record> previous = std::move(entry->record);
    entry->record = std::move(owned);
    if (stream_ != nullptr)
        fillRecord(*record);
    source->setBypass(this, record, stream_ != nullptr);
}

void impl_t::fillRecord(Record& record) const
{
    zg::EventSourceBase* source = record.source;
    uint32_t const count = source->GetNumFields();
    record.noFields = count == 0;
    record.displayName = source->getFullName(format_);
    if (record.noFields) {
        record.prefixes.push_back(record.displayName + ": ");
        return;
    }
    record.prefixes.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        RUVO::v1::EventFieldType* field = source->GetFieldByIndex(i);
        std::string const name = field != nullptr ? field->GetName() : "";
        record.prefixes.push_back(i == 0 ? record.displayName + ": " + name + ": " : " " + name + ": ");
        if (format_ == 1 && i < 32 && field != nullptr && field->GetNumEnumElements() != 0)
            record.enumMask |= 1u << i;
    }
}

void impl_t::unregisterSource(zg::EventSourceBase* source, void* /*record*/)
{
    if (sources_.empty())
        return;
    for (Entry& entry : sources_) {
        if (entry.source != source)
            continue;
        if (&entry != &sources_.back())
            entry = std::move(sources_.back());
        sources_.pop_back();
        return;
    }
}

void impl_t::attachSource(zg::EventSourceBase* source)
{
    source->setBypass(this, nullptr, false);
    if (find(source) == nullptr)
        sources_.push_back(Entry{source, nullptr});
}

void impl_t::attachHiddenSource(zg::EventSourceBase* source)
{
    if (showHidden_)
        attachSource(source);
}

void impl_t::saveState()
{
    if (stateSaved_)
        return;
    savedFlags_ = stream_->flags();
    savedWidth_ = stream_->width();
    savedFill_ = stream_->fill();
    stateSaved_ = true;
}

void impl_t::restoreState()
{
    if (!stateSaved_)
        return;
    stream_->fill(savedFill_);
    stream_->width(savedWidth_);
    stream_->flags(savedFlags_);
    stateSaved_ = false;
}

void impl_t::writePrefix(Record const& record, uint32_t field)
{
    if (field < record.prefixes.size())
        *stream_ << record.prefixes[field];
}

void impl_t::writeInteger(void* record, uint32_t field, uint64_t value)
{
    if (stream_ == nullptr || record == nullptr || (format_ != 0 && format_ != 1))
        return;
    auto const& printed = *static_cast<Record const*>(record);
    saveState();
    writePrefix(printed, field);
    if (format_ == 1 && field < 32 && (printed.enumMask & (1u << field)) != 0) {
        RUVO::v1::EventFieldType* type = printed.source->GetFieldByIndex(field);
        if (char const* name = type != nullptr ? type->LookupEnum(static_cast<uint32_t>(value)) : nullptr) {
            *stream_ << name;
            return;
        }
        *stream_ << '?';
    }
    *stream_ << "0x" << std::hex << std::noshowbase << std::nouppercase << value;
}

void impl_t::writeString(void* record, uint32_t field, char const* text)
{
    if (stream_ == nullptr || record == nullptr)
        return;
    writePrefix(*static_cast<Record const*>(record), field);
    if (text != nullptr)
        *stream_ << text;
}

void impl_t::writePointer(void* record, uint32_t field, void const* pointer)
{
    if (stream_ == nullptr || record == nullptr)
        return;
    writePrefix(*static_cast<Record const*>(record), field);
    *stream_ << pointer;
}

void impl_t::writeBool(void* record, uint32_t field, bool value)
{
    if (stream_ == nullptr || record == nullptr)
        return;
    writePrefix(*static_cast<Record const*>(record), field);
    *stream_ << (value ? 'Y' : 'N');
}

void impl_t::writeBytes(void* record, uint32_t field, void const* data, uint32_t length)
{
    if (stream_ == nullptr || record == nullptr)
        return;
    auto const& printed = *static_cast<Record const*>(record);
    std::ios_base::fmtflags const flags = stream_->flags();
    std::streamsize const width = stream_->width();
    char const fill = stream_->fill();
    if (field == 0)
        *stream_ << printed.displayName << ':';
    RUVO::v1::EventFieldType* type = printed.source->GetFieldByIndex(field);
    *stream_ << ' ' << (type != nullptr ? type->GetName() : "") << '[' << std::dec << length << "]: " << std::hex
             << std::setfill('0');
    auto const* bytes = static_cast<unsigned char const*>(data);
    for (uint32_t i = 0; bytes != nullptr && i < length; ++i) {
        if (i != 0)
            *stream_ << ':';
        *stream_ << std::setw(2) << static_cast<unsigned>(bytes[i]);
    }
    stream_->fill(fill);
    stream_->width(width);
    stream_->flags(flags);
}

void impl_t::endEvent(void* record)
{
    if (stream_ == nullptr || record == nullptr)
        return;
    auto const& printed = *static_cast<Record const*>(record);
    if (printed.noFields)
        writePrefix(printed, 0);
    restoreState();
    *stream_ << '\n';
    stream_->flush();
}

}  // namespace tq
