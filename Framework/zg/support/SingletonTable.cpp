#include "Framework/zg/support/SingletonTable.h"

#include "Framework/zg/support/Messages.h"
#include "Framework/zg/support/OSProcess.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace ProcessSingleton {

namespace {

// The identity of this framework copy: every copy has its own.
char const copyIdentity = 0;

// This copy's attachment; guarded by attachLock. Lock order: attachLock, then
// the table's lock; nothing takes attachLock while it holds a table lock.
std::mutex attachLock;
SingletonTable* attached = nullptr;

constexpr std::size_t kInitialBuckets = 8;

// Copies the table header at address into out when that memory is readable. A
// value inherited from an earlier program image of this process (exec keeps
// both the process id and the environment) points at memory that may not exist.
struct TableHeader
{
    std::uint64_t size;
    std::uint32_t version;
    std::uint32_t tag;
};

bool readHeader(void const* address, TableHeader* out)
{
    return os_copy_if_readable(address, sizeof(TableHeader), out);
}

SingletonTable* adoptOrCreate()
{
    std::string const name = tableVariableName();
    // No environment lock here: its mutex is itself kept in this table.
    if (char const* value = std::getenv(name.c_str())) {
        void* address = nullptr;
        if (!parseTableAddress(value, &address)) {
            std::fprintf(stderr, zg::msg::kInvalidEnvVarValue, name.c_str(), value);
            // No exit handlers: this thread holds the attachment lock they may need.
            std::fflush(nullptr);
            std::_Exit(1);
        }
        TableHeader header;
        if (readHeader(address, &header) && header.size == sizeof(SingletonTable) && header.version == kTableVersion &&
            header.tag == kTableTag) {
            auto* table = static_cast<SingletonTable*>(address);
            os_lock_guard guard(table->lock, "attach to the singleton table");
            ++table->references;
            return table;
        }
        // A table of another build, or none at that address: make our own.
    }
    auto* table = new SingletonTable;
    table->size = sizeof(SingletonTable);
    table->version = kTableVersion;
    table->tag = kTableTag;
    table->references = 1;
    table->dropped = 0;
    os_mutex_create(&table->lock);
    char text[32];
    std::snprintf(text, sizeof text, "%p", static_cast<void*>(table));
    setenv(name.c_str(), text, 1);
    return table;
}

// The entry operations on a table whose lock the caller holds. They never take
// attachLock: that lock is always taken before a table lock, never after.
void* findLocked(SingletonTable* table, std::string const& key, bool addReference)
{
    TableEntry* entry = table->map.find(key);
    if (entry == nullptr)
        return nullptr;
    if (addReference)
        ++entry->count;
    return entry->pointer;
}

void insertLocked(SingletonTable* table, std::string const& key, void* pointer)
{
    if (table->map.find(key) == nullptr)
        ++table->references;
    table->map.set(key, TableEntry{pointer, &copyIdentity, 1});
}

}  // namespace

SingletonMap::SingletonMap() : buckets_(kInitialBuckets, nullptr), size_(0) {}

SingletonMap::~SingletonMap()
{
    for (Node* node : buckets_) {
        while (node) {
            Node* next = node->next;
            delete node;
            node = next;
        }
    }
}

std::uint64_t SingletonMap::hash(std::string const& key)
{
    std::uint64_t value = 0xcbf29ce484222325ULL;
    for (unsigned char c : key) {
        value ^= c;
        value *= 0x100000001b3ULL;
    }
    return value;
}

TableEntry* SingletonMap::find(std::string const& key)
{
    std::uint64_t const h = hash(key);
    for (Node* node = buckets_[h & (buckets_.size() - 1)]; node; node = node->next) {
        if (node->hash == h && node->key == key)
            return &node->entry;
    }
    return nullptr;
}

void SingletonMap::set(std::string const& key, TableEntry const& entry)
{
    if (TableEntry* existing = find(key)) {
        *existing = entry;
        return;
    }
    if (size_ + 1 > buckets_.size())
        grow();
    std::uint64_t const h = hash(key);
    Node*& head = buckets_[h & (buckets_.size() - 1)];
    head = new Node{key, h, entry, head};
    ++size_;
}

void SingletonMap::erase(std::string const& key)
{
    std::uint64_t const h = hash(key);
    for (Node** link = &buckets_[h & (buckets_.size() - 1)]; *link; link = &(*link)->next) {
        Node* node = *link;
        if (node->hash == h && node->key == key) {
            *link = node->next;
            delete node;
            --size_;
            return;
        }
    }
}

void SingletonMap::grow()
{
    std::vector<Node*> buckets(buckets_.size() * 2, nullptr);
    for (Node* node : buckets_) {
        while (node) {
            Node* next = node->next;
            Node*& head = buckets[node->hash & (buckets.size() - 1)];
            node->next = head;
            head = node;
            node = next;
        }
    }
    buckets_.swap(buckets);
}

bool parseTableAddress(char const* text, void** address)
{
    void* parsed = nullptr;
    int consumed = -1;
    if (std::sscanf(text, "%p%n", &parsed, &consumed) != 1 || consumed < 0 ||
        static_cast<std::size_t>(consumed) != std::strlen(text) || parsed == nullptr)
        return false;
    *address = parsed;
    return true;
}

std::string tableVariableName()
{
    return "VLM_SINGLETON_REGISTRY_" + std::to_string(os_get_process_id());
}

SingletonTable* getSingletonTable()
{
    std::lock_guard<std::mutex> guard(attachLock);
    if (attached == nullptr)
        attached = adoptOrCreate();
    return attached;
}

void* findEntry(std::string const& key, bool addReference)
{
    SingletonTable* table = getSingletonTable();
    os_lock_guard guard(table->lock, "ProcessSingleton::findEntry");
    return findLocked(table, key, addReference);
}

void insertEntry(std::string const& key, void* pointer)
{
    SingletonTable* table = getSingletonTable();
    os_lock_guard guard(table->lock, "ProcessSingleton::insertEntry");
    insertLocked(table, key, pointer);
}

bool releaseEntry(std::string const& key)
{
    SingletonTable* table = getSingletonTable();
    os_lock_guard guard(table->lock, "ProcessSingleton::releaseEntry");
    TableEntry* entry = table->map.find(key);
    if (entry == nullptr || --entry->count > 0)
        return false;
    bool const owned = entry->owner == &copyIdentity;
    table->map.erase(key);
    --table->references;
    return owned;
}

void* findOrInsertEntry(std::string const& key, void* (*create)())
{
    SingletonTable* table = getSingletonTable();
    os_lock_guard guard(table->lock, "ProcessSingleton::findOrInsertEntry");
    if (void* found = findLocked(table, key, true))
        return found;
    void* created = create();
    insertLocked(table, key, created);
    return created;
}

void releaseSingletonTable()
{
    std::lock_guard<std::mutex> guard(attachLock);
    if (attached == nullptr)
        return;
    bool forget = false;
    {
        os_lock_guard tableGuard(attached->lock, "ProcessSingleton::releaseSingletonTable");
        if (!attached->dropped) {
            attached->dropped = 1;
            forget = --attached->references == 0;
        }
    }
    if (forget)
        attached = nullptr;
}

}  // namespace ProcessSingleton
