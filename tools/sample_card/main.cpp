// make-sample-card: writes the folder that stands for the storage card in a build tree.
//   make-sample-card --source tools/sample_card --out build/sample-card
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "tools/sample_card/sample_card.h"

namespace {
struct Entry {
    const char* name;
    int order;
    SampleCardPart part;
};
std::vector<Entry>& registry() {
    static std::vector<Entry> entries;
    return entries;
}
}  // namespace

int registerSampleCardPart(const char* name, int order, SampleCardPart part) {
    registry().push_back({name, order, std::move(part)});
    return 0;
}

int main(int argc, char** argv) {
    std::filesystem::path out = "sample-card";
    std::filesystem::path source = ".";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
        else if (std::strcmp(argv[i], "--source") == 0) source = argv[i + 1];
    }
    try {
        std::filesystem::remove_all(out);
        // The marker goes last, so an interrupted run never leaves a card that looks complete.
        CardWriter card(out, false);
        SampleCardContext ctx{card, source};
        auto& parts = registry();
        std::stable_sort(parts.begin(), parts.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
        for (auto& p : parts) p.part(ctx);
        card.writeText("data/QLVR583716.txt", "Zelqorin data\r\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-sample-card: %s\n", e.what());
        return 1;
    }
    return 0;
}
