// A fresh world object starts from the values its constructor gives, not from whatever the
// storage held: built over storage full of junk, every field that play reads first is zero.
#include <cstring>
#include <new>

#include "harness.h"
#include "world/alien.h"
#include "world/cam.h"
#include "world/rock.h"
#include "world/ship.h"
#include "world/shot.h"

namespace {

// Storage for one T, every byte 0xA5 before the constructor runs.
template <class T>
struct Junk {
  alignas(T) unsigned char bytes[sizeof(T)];
  T* make() {
    std::memset(bytes, 0xA5, sizeof bytes);
    return ::new (bytes) T;
  }
};

bool zero(const Vec3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

}  // namespace

using FreshObjects = GameHarness;

TEST_F(FreshObjects, StartFromTheirConstructorsOverJunkStorage) {
  Junk<Ship> shipStore;
  Ship* ship = shipStore.make();
  EXPECT_FALSE(ship->invulnerable);
  EXPECT_EQ(ship->invulnerableTime, 0.0f);

  Junk<Cam> camStore;
  Cam* cam = camStore.make();
  EXPECT_EQ(cam->width, 0.0f);
  EXPECT_EQ(cam->height, 0.0f);
  EXPECT_EQ(cam->aspect, 0.0f);

  Junk<Alien> alienStore;
  Alien* alien = alienStore.make();
  EXPECT_FALSE(alien->done);
  EXPECT_EQ(alien->fireTimer, 0.0f);

  Junk<Shot> shotStore;
  Shot* shot = shotStore.make();  // appends itself to shotList
  EXPECT_FALSE(shot->byPlayer);
  EXPECT_TRUE(zero(shot->velocity));
  EXPECT_TRUE(zero(shot->prevPos));
  shot->linkUnlink();

  Junk<Rock> rockStore;
  Rock* rock = rockStore.make();
  EXPECT_EQ(rock->generation, 0);
  EXPECT_TRUE(zero(rock->velocity));
  EXPECT_TRUE(zero(rock->spin));
}
