#ifndef FRAMEWORK_ZG_SUPPORT_SINGLETONTABLE_H
#define FRAMEWORK_ZG_SUPPORT_SINGLETONTABLE_H

#include "Framework/zg/support/OSSync.h"
#include "Framework/zg/support/TypeName.h"

#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

// The named singleton table: one per process, shared by every framework copy in
// it. Its address travels in the environment variable
// "VLM_SINGLETON_REGISTRY_<process id>", so a copy finds it without sharing any
// static data with the others. Every copy of one build agrees on its layout.
namespace ProcessSingleton {

struct TableEntry
{
    void* pointer;
    void const* owner;  // identity of the copy that inserted the entry
    std::int64_t count;
};

/// Key text to entry, hashed with 64-bit FNV-1a into a power-of-two number of
/// buckets (8 at first, doubled whenever the entries outnumber the buckets).
class SingletonMap
{
public:
    SingletonMap();
    ~SingletonMap();
    SingletonMap(SingletonMap const&) = delete;
    SingletonMap& operator=(SingletonMap const&) = delete;

    TableEntry* find(std::string const& key);
    /// Sets the key's entry, replacing an existing one.
    void set(std::string const& key, TableEntry const& entry);
    void erase(std::string const& key);
    std::size_t size() const { return size_; }

    static std::uint64_t hash(std::string const& key);

private:
    struct Node
    {
        std::string key;
        std::uint64_t hash;
        TableEntry entry;
        Node* next;
    };
    void grow();

    std::vector<Node*> buckets_;
    std::size_t size_;
};

struct SingletonTable
{
    std::uint64_t size;       // sizeof(SingletonTable) of the build that made it
    std::uint32_t version;    // 1
    std::uint32_t tag;        // 1929
    std::int64_t references;  // attached copies plus entries
    std::uint8_t dropped;     // set by the first copy to unload
    SingletonMap map;
    os_mutex_t lock;  // guards map, references and dropped
};

constexpr std::uint32_t kTableVersion = 1;
constexpr std::uint32_t kTableTag = 1929;

/// "VLM_SINGLETON_REGISTRY_" + the process id.
std::string tableVariableName();

/// Reads the table variable's value: a pointer in the C library's "%p" form that
/// takes up the whole text and is not null.
bool parseTableAddress(char const* text, void** address);

/// The process's table: the one this copy attached to, else the one the
/// environment names (when it is readable and of this build), else a new one
/// that is then published. A value that is not a pointer stops the process.
SingletonTable* getSingletonTable();
/// Looks the key up; with addReference a found entry counts one more reference.
void* findEntry(std::string const& key, bool addReference);
/// Sets the key's entry to (pointer, this copy, count 1).
void insertEntry(std::string const& key, void* pointer);
/// Drops one reference; at zero removes the entry and tells whether this copy
/// had inserted it. False for an absent key.
bool releaseEntry(std::string const& key);
/// Drops this copy's attachment when it unloads: the first copy to do so takes
/// one reference away; a copy that takes the last forgets the table.
void releaseSingletonTable();

/// Finds the object under the key with a reference, or makes it with create and
/// inserts it, in one step under the table lock, so that copies racing for the
/// same key end up with one object. create runs with the table lock held and
/// must not call the functions declared here: a copy takes its attachment lock
/// before a table lock, never while it holds one.
void* findOrInsertEntry(std::string const& key, void* (*create)());

/// The key of a class: its undecorated type name, the same in every copy.
template <class T>
std::string keyOf()
{
    return zg::undecoratedTypeName(typeid(T));
}

}  // namespace ProcessSingleton

#endif
