// Stand-ins for the screens' calls into parts built elsewhere: the blast service's explosion.
// Weak, so the owner's definition replaces it at link time.
#include "ui/screen_services.h"

[[gnu::weak]] Critter* spawnExplosion(const Vec3&, const Vec3&, Fixed, Fixed, Fixed, Fixed, const char*) {
    return nullptr;
}
