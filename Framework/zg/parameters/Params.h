#ifndef FRAMEWORK_ZG_PARAMETERS_PARAMS_H
#define FRAMEWORK_ZG_PARAMETERS_PARAMS_H

#include <cstdint>
#include <map>
#include <string>

namespace zg {

/// The parameter set a component constructor receives: parameter name (or
/// "child.key" for entries meant for a child component, nesting further) to
/// value text, in byte-wise key order. Values are stored as given; typing
/// happens when an entry is read. A plain value without locking, used by one
/// thread at a time.
class Params : public std::map<std::string, std::string>
{
public:
    using std::map<std::string, std::string>::map;

    /// Read access to one entry; built on the stack for one access. Each getter
    /// returns whether the key is present and leaves its output untouched when
    /// it is not. Getters never fail on bad text: they return what the C
    /// conversion yields.
    class ConstEntry
    {
    public:
        ConstEntry(Params const& params, std::string key) : m_params(params), m_key(std::move(key)) {}

        bool getString(std::string& out) const;
        /// False for "false" in any case, the empty text and "0"; true otherwise.
        bool getBool(bool& out) const;
        /// 1 for "true" in any case, else strtoul base 0 saturated at 0xFFFFFFFF.
        bool getUint32(uint32_t& out) const;
        /// 1 for "true" in any case, else strtoll base 0.
        bool getInt64(int64_t& out) const;
        /// 1 for "true" in any case, else strtoull base 0.
        bool getUint64(uint64_t& out) const;
        bool getUint64Field(uint64_t& out) const;
        /// As getUint64; 0 when absent.
        uint64_t getUint64OrZero() const;

    protected:
        std::string const* find() const;

        Params const& m_params;
        std::string m_key;
    };

    /// Write access to one entry. Each setter inserts or replaces the value and
    /// returns the entry.
    class Entry : public ConstEntry
    {
    public:
        Entry(Params& params, std::string key) : ConstEntry(params, std::move(key)), m_writable(params) {}

        Entry& setString(std::string const& value);
        Entry& setCString(char const* value);
        Entry& setInt(int32_t value);
        Entry& setUint(uint32_t value);
        Entry& setInt64(int64_t value);
        Entry& setUint64(uint64_t value);
        /// Stores "1" or "0".
        Entry& setBool(bool value);

    private:
        Params& m_writable;
    };

    static bool getString(Params const& params, std::string const& key, std::string& out);
    /// The stored text, or a shared empty text; valid while the entry is
    /// neither replaced nor erased.
    static std::string const& getStringOrEmpty(Params const& params, std::string const& key);
    static std::string getStringOr(Params const& params, std::string const& key, std::string defaultValue);
    static uint32_t getUint32Or(Params const& params, std::string const& key, uint32_t defaultValue);
    static bool getBoolOr(Params const& params, std::string const& key, bool defaultValue);
    /// Reads key as ConstEntry::getBool does into out (untouched when absent)
    /// and returns whether key is present.
    static bool readBool(Params const& params, std::string const& key, bool& out);
    static void set(Params& params, std::string const& key, std::string const& value);
    static void setInt64(Params& params, std::string const& key, int64_t value);

    /// The entries of child `child`, keys shortened to the part after the first
    /// point: "cluster.core0.vector" becomes "core0.vector" for "cluster".
    static Params childParams(Params const& params, std::string const& child);
};

}  // namespace zg

#endif
