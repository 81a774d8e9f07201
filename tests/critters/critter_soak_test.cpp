/*
 * Puts the critter store through a long random run of spawns, moves and removals and checks that
 * its live list, bucket map and free pool still agree. Operations pick their critters from a
 * snapshot of the live list. After every 50 operations a frame runs the passes, timed events and
 * updates, and the snapshot is taken afresh. A removal only sets lifeTimer and leaves the rest to
 * those passes. The addresses of the records met on the way are collected, and at the end the pool
 * must hold exactly that set.
 */
#include "tests/critters/critter_store_fixture.h"
#include "critters/movement.h"

#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using SoakTest = CritterStoreTest;

// Every live critter sits in exactly one bucket, and nothing else does.
void expectEachLiveCritterInOneBucket() {
    // Counts bucket entries per critter. A live critter found in no bucket gets a fresh 0 from
    // seen[cr] and fails the check for 1.
    std::unordered_map<const Critter*, int> seen;
    for (Critter* head : gLiveCritterMap.buckets)
        for (Critter* o = head; o; o = o->nextInBucket) ++seen[o];
    size_t live = 0;
    for (Critter* cr = gLiveCritterList; cr; cr = cr->next, ++live) ASSERT_EQ(seen[cr], 1);
    // Once each live critter is known to have an entry, equal sizes mean that no bucket holds
    // anything else.
    ASSERT_EQ(seen.size(), live);
}

TEST_F(SoakTest, HundredThousandSpawnsMovesAndRemovalsLeaveTheStoreWhole) {
    // Eight definitions: heights for the draw order, a child, a lifetime, a phase-in, a spawn
    // animation, one that ends with its animation.
    animation("soak_spawn", DefinitionText::withTexture("s").set("framecount", 3).set("framerate", 8));
    animation("soak_puff", DefinitionText::withTexture("p")
                               .set("framecount", 2)
                               .set("framerate", 8)
                               .set("DeleteCritterOnAnimComplete", 1));
    std::vector<std::string> paths;
    for (int i = 0; i < 8; ++i) {
        // Heights run 0, 0.5, 1, 1.5 and then repeat, so definitions 1 and 5 tie at 0.5 and the
        // draw order has equal heights to deal with.
        DefinitionText text = DefinitionText::withTexture("soak").set("height", (i % 4) * 0.5);
        if (i == 1) text.child(DefinitionText::withTexture("arms"));
        if (i == 2) text.set("lifetime", 400);
        if (i == 3) text.set("timeToPhaseIn", 0.3);
        if (i == 4) text.anim("spawn", "soak_spawn");
        if (i == 5) text.set("isbullet", 1).set("ai_move", "ai_homingmissile");
        if (i == 6) text.anim("puff", "soak_puff");
        paths.push_back("data/dynamic/soak" + std::to_string(i) + ".txt");
        define(paths.back(), text);
    }
    // Placement can make a key, and the card is empty, so its definition has to be registered
    // here.
    define("data/static/600 - autokey.txt", DefinitionText::withTexture("key"));
    // Give-key markers along the edges of the map, where the neighbour lookups leave the grid.
    for (int k = 0; k < 256; k += 5) {
        for (auto [x, y] : {std::pair{k, 0}, std::pair{k, 255}, std::pair{0, k}, std::pair{255, k}}) {
            world.tile(x, y).triggerId = kGiveKeyMarkerKind;
            // Groups 0 to 2, the same range the spawned critters draw from below.
            world.tile(x, y).triggerGroup = static_cast<uint8_t>(k % 3);
        }
    }

    // The fixed seed repeats the same sequence on the next run, so a failure can be reproduced.
    std::mt19937 pick(20261219);
    auto uniform = [&](int n) { return static_cast<int>(pick() % static_cast<uint32_t>(n)); };
    // Anywhere strictly inside the map, often right at its edges, now and then outside it.
    auto anywhere = [&]() {
        auto coordinate = [&]() -> Fixed {
            switch (uniform(8)) {
                case 0:
                    // Positions have 16 fraction bits, so this lies above 0 and at most 1/16 of a
                    // tile in; the next case does the same below 256.
                    return Fixed::fromRaw(1 + uniform(1 << 12));
                case 1:
                    return Fixed::fromRaw((256 << 16) - 1 - uniform(1 << 12));
                case 2:
                    return uniform(2) ? 256_fx : fixedZero;  // outside: the map centre
                default:
                    return Fixed::fromRaw(1 + uniform((256 << 16) - 1));
            }
        };
        return vec3Set(coordinate(), coordinate(), Fixed::fromRaw(uniform(4 << 16)));
    };

    std::vector<Critter*> live;
    std::set<const Critter*> records;
    const int32_t startCount = gLiveCritterCount;
    const int32_t startPooled = gPooledCritterCount;
    // Records already pooled count too, since a spawn may hand them out again; the set ignores an
    // address it has met before.
    for (const Critter* cr = gFreeCritterPool; cr; cr = cr->next) records.insert(cr);

    auto refreshLive = [&]() {
        live.clear();
        for (Critter* cr = gLiveCritterList; cr; cr = cr->next) live.push_back(cr);
    };

    constexpr int kOperations = 100000;
    for (int op = 1; op <= kOperations; ++op) {
        // Spawns outweigh removals until about 600 are alive.
        const int roll = uniform(20);
        // Under 40 it spawns, over 600 it removes; between them the roll gives 9 in 20 spawns, 7
        // moves and 4 removals. The size is that of the snapshot, which drops removed critters
        // only at the next frame.
        const int kind = live.size() < 40 ? 0 : live.size() > 600 ? 2 : roll < 9 ? 0 : roll < 16 ? 1 : 2;
        if (kind == 0) {
            Critter* cr = spawnCritter(paths[uniform(8)].c_str());
            ASSERT_NE(cr, nullptr);
            records.insert(cr);
            if (uniform(4) == 0) {
                cr->bSpawned = 1;
                cr->group = static_cast<uint8_t>(uniform(3));
            }
            placeCritter(cr, anywhere());
            if (uniform(5) == 0) playLowerAnimation(cr, "puff", false, 50);
            if (!live.empty() && uniform(6) == 0) {
                // cr joins live only after this block, so the partner is picked from the earlier
                // critters.
                Critter* other = live[uniform(static_cast<int>(live.size()))];
                switch (uniform(5)) {
                    case 0:
                        cr->owner = other;
                        break;
                    case 1:
                        other->companion = cr;
                        break;
                    case 2:
                        cr->attachedTo = other;
                        break;
                    case 3:
                        attachCarriedItem(other, cr);
                        break;
                    default:
                        // Links only two free ends, so a leader never gets a second follower nor a
                        // follower a second leader.
                        if (!other->segmentFollower && !cr->segmentLeader) {
                            other->segmentFollower = cr;
                            cr->segmentLeader = other;
                        }
                }
            }
            live.push_back(cr);
        } else if (kind == 1) {
            Critter* cr = live[uniform(static_cast<int>(live.size()))];
            // The snapshot can be up to 50 operations old, so the critter may have left the list
            // since.
            if (cr->bAreWeInTheCritterList) setCritterPosition(cr, anywhere());
        } else {
            Critter* cr = live[uniform(static_cast<int>(live.size()))];
            if (cr->bAreWeInTheCritterList) cr->lifeTimer = uniform(2) ? kLifeDestroy : kLifeExpireNext;
        }

        if (op % 50 == 0) {
            // A frame: the passes, the clock, the timed queue and the upkeep.
            gCameraFocus = anywhere();
            gGameClock += 33;
            // Gathered before the passes, because a key released by them would reach the pool
            // without having been recorded. The second walk below catches critters made during the
            // frame.
            for (Critter* cr = gLiveCritterList; cr; cr = cr->next) records.insert(cr);  // keys made by placement
            runPasses(33);
            tickTimedEvents(33);
            for (Critter* cr = gLiveCritterList; cr; cr = cr->next) updateCritter(cr, 33);
            for (Critter* cr = gLiveCritterList; cr; cr = cr->next) records.insert(cr);
            // Comes last in the frame, so the next 50 operations do not pick records that the
            // passes have released.
            refreshLive();
        }
        if (op % 1000 == 0) checkCritterStore();
        if (op % 20000 == 0) expectEachLiveCritterInOneBucket();
    }
    // The last frame's updates ran after its passes; this round handles whatever they left marked.
    runPasses(33);
    checkCritterStore();
    expectEachLiveCritterInOneBucket();

    // Everything back: the pool holds every record ever made, and no more.
    removeAllCritters();
    EXPECT_EQ(gLiveCritterList, nullptr);
    EXPECT_EQ(gLiveCritterCount, startCount);
    // The count is compared as well as the set below, because a set would hide a record counted
    // twice.
    EXPECT_EQ(gPooledCritterCount, static_cast<int32_t>(records.size()));
    // Shows that the run really made new records and did not live off the pool it started with.
    EXPECT_GT(gPooledCritterCount, startPooled);
    std::set<const Critter*> pooled;
    for (const Critter* cr = gFreeCritterPool; cr; cr = cr->next) pooled.insert(cr);
    EXPECT_EQ(pooled, records);
    for (Critter* head : gLiveCritterMap.buckets) ASSERT_EQ(head, nullptr);
    checkCritterStore();
}

}  // namespace
