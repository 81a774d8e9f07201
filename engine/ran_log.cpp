/*
 * Records in memory which trigger kinds, behaviours and death handlers ran, and appends the record
 * to a text file at exit. The note functions reach one log through ranLog and change it under its
 * lock; the sets keep an entry once, however often it ran.
 */
#include "engine/ran_log.h"

#ifdef ZELQORIN_RAN_LOG

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "engine/critter_def.h"

namespace {

struct RanLog {
    std::mutex lock;
    std::map<uint16_t, std::string> kindsDefined;
    std::set<uint16_t> kinds;
    std::set<int> behaviours;
    std::set<std::string> deaths;

    // One append of the whole log: side-by-side test processes share the file.
    ~RanLog() {
        const char* path = std::getenv("ZELQORIN_RAN_LOG");
        // Without a path the record is dropped.
        if (!path || !*path) return;
        std::string text;
        for (const auto& [id, name] : kindsDefined) text += "kind-defined " + std::to_string(id) + " " + name + "\n";
        for (uint16_t id : kinds) text += "kind " + std::to_string(id) + "\n";
        for (int id : behaviours) text += "behaviour " + std::to_string(id) + "\n";
        for (const std::string& name : deaths) text += "death " + name + "\n";
        if (FILE* f = std::fopen(path, "a")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    }
};

RanLog& ranLog() {
    // Made at the first note and destroyed at normal program exit, which is what triggers the
    // write.
    static RanLog log;
    return log;
}

}  // namespace

void noteTriggerKindDefined(uint16_t id, const char* name) {
    RanLog& log = ranLog();
    const std::lock_guard<std::mutex> hold(log.lock);
    std::string flat = name ? name : "";
    // Line breaks become spaces so that an entry stays on one line of the file.
    for (char& c : flat)
        if (c == '\n' || c == '\r') c = ' ';
    log.kindsDefined[id] = flat;
}

void noteTriggerKindRan(uint16_t id) {
    RanLog& log = ranLog();
    const std::lock_guard<std::mutex> hold(log.lock);
    log.kinds.insert(id);
}

void noteBehaviourRan(int id) {
    RanLog& log = ranLog();
    const std::lock_guard<std::mutex> hold(log.lock);
    log.behaviours.insert(id);
}

void noteDeathHandlerRan(void (*handler)(Critter*, int32_t)) {
    // Stays "other" when no table row matches; if several rows share the handler, the last one's
    // name is kept.
    std::string name = "other";
    for (const DeathHandlerRow& row : DeathHandlerTable)
        if (row.handler && row.handler == handler) name = row.name;
    RanLog& log = ranLog();
    const std::lock_guard<std::mutex> hold(log.lock);
    log.deaths.insert(name);
}

#endif
