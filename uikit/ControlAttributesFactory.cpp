/*
 * A process-wide table, guarded by one mutex, maps "type" texts to creator functions.
 * CreateControlAttributes uses the table only when IsWrenfold() is true and the entry has a string
 * "type". Otherwise, or when no creator matches or one returns null, it builds COptionAttributes.
 */
#include "uikit/ControlAttributesFactory.h"

#include "core/Edition.h"

#include <map>
#include <mutex>

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, ControlAttributesCreator> creators;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

} // namespace

void RegisterControlAttributesType(const std::string& type, ControlAttributesCreator creator) {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // An empty creator removes the type instead of being stored.
    if (creator)
        r.creators[type] = std::move(creator);
    else
        r.creators.erase(type);
}

void ClearControlAttributesTypes() {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.creators.clear();
}

std::unique_ptr<CControlAttributes> CreateControlAttributes(const LayoutJson& entry) {
    if (IsWrenfold() && entry.is_object()) {
        const auto it = entry.find("type");
        if (it != entry.end() && it->is_string()) {
            // The creator is copied under the lock and called after the lock is released, so a
            // creator may register types without locking the same mutex twice.
            ControlAttributesCreator creator;
            {
                auto& r = TheRegistry();
                std::lock_guard lock(r.mutex);
                const auto found = r.creators.find(it->get<std::string>());
                if (found != r.creators.end())
                    creator = found->second;
            }
            if (creator)
                if (auto made = creator())
                    return made;
        }
    }
    return std::make_unique<COptionAttributes>();
}
