/*
 * Keeps the world the biots live in: pens, walls, a fixed table of biot slots and the frame loop
 * that steps them. Occupied slots are mirrored in the contact grid, which PutBiot, BoxMoved and
 * RemoveBiot update and FindOverlapping searches. RunFrame steps the slots in order, deletes a
 * biot whose step returns false and starts a new population when none is left. SetUpField has to
 * come before the frames, since the constructor gives the grid an empty field.
 */
#include "environment.h"

#include <algorithm>
#include <cstdlib>

#include "isaac.h"
#include "layer/automation.h"
#include "win/system.h"

namespace {

const COLORREF kPenColours[kPens] = {0x00FF00, 0xFF0000, 0x0000FF, 0xFFFF00, 0xFFFFFF, 0x008000,
                                     0x800000, 0x000080, 0x808000, 0x808080, 0x00FFFF, 0x000000};

// The first environment of the process seeds the generator: from SAVERS_SEED when set (a
// reproducible run), else from the tick count.
void SeedOncePerProcess() {
  static bool seeded = false;
  if (seeded) return;
  seeded = true;
  RandomSeed(layer::automation::Seed(GetTickCount()));
}

}  // namespace

Environment::Environment(HWND window) : Window(window) {
  for (int i = 0; i < kPens; ++i) Pens[i] = CreatePen(PS_SOLID, 1, kPenColours[i]);
  SeedOncePerProcess();
  Grid.Reset(0, 0, 0, 0, kBiotSlots);
}

Environment::~Environment() {
  DeleteAllBiots(this);
  ReleaseOffscreen(this);
  if (MemoryDC) DeleteDC(MemoryDC);
  for (HPEN pen : Pens) DeleteObject(pen);
}

// The first identity is 1, as NextId starts at 0. The unsigned addition lets the counter wrap from
// the largest int to the smallest without signed overflow.
int NextIdentity(Environment* env) {
  const int old = env->NextId;
  // -1 marks an empty contact slot and is never an identity.
  env->NextId = old == -2 ? 0 : static_cast<int>(static_cast<std::uint32_t>(old) + 1u);
  return env->NextId;
}

void PutBiot(Environment* env, int slot, Biot* b) {
  env->Slots[slot] = b;
  b->SlotIndex = slot;
  env->Grid.Place(slot, {b->BoxLeft, b->BoxTop, b->BoxRight, b->BoxBottom});
}

void BoxMoved(Biot& b) {
  Environment* env = b.environment;
  // A biot that does not occupy its slot is ignored, so one still being placed cannot overwrite
  // the grid entry of another.
  if (env == nullptr || b.SlotIndex < 0 || b.SlotIndex >= kBiotSlots || env->Slots[b.SlotIndex] != &b) return;
  env->Grid.Place(b.SlotIndex, {b.BoxLeft, b.BoxTop, b.BoxRight, b.BoxBottom});
}

// Takes the lowest empty slot. With all 500 taken it returns 0 and stores nothing, so the caller
// still owns the biot.
int AddBiot(Environment* env, Biot* b) {
  for (int i = 0; i < kBiotSlots; ++i) {
    if (env->Slots[i]) continue;
    PutBiot(env, i, b);
    if (i >= env->SlotsInUse) env->SlotsInUse = i + 1;
    ++env->Living;
    return 1;
  }
  return 0;
}

// Leaves Living alone, so a caller that removes a living biot must count it down itself, as
// RunFrame does.
void RemoveBiot(Environment* env, int slot) {
  if (env->Slots[slot]) env->Grid.Remove(slot);
  delete env->Slots[slot];
  env->Slots[slot] = nullptr;
}

// The position is a cursor: with overlaps in slots 3 and 7, calls starting at 0 return slot 3 and
// leave 4, return slot 7 and leave 8, then return null.
Biot* FindOverlapping(Environment* env, const Biot* b, int* position) {
  // The first slot from `position` on whose box meets b's: the lowest of those the grid lists
  // near b's box, as a scan of every slot in order would find it.
  const int end = std::min(env->SlotsInUse, kBiotSlots);
  int found = end;
  env->Grid.ForEachNear({b->BoxLeft, b->BoxTop, b->BoxRight, b->BoxBottom}, [&](int i) {
    if (i < *position || i >= found) return;
    const Biot* other = env->Slots[i];
    if (other && other != b && BoxesOverlap(*b, *other)) found = i;
  });
  *position = found < end ? found + 1 : end;
  return found < end ? env->Slots[found] : nullptr;
}

void SetUpField(Environment* env, const RECT& client) {
  env->Left = std::min(client.left, client.right);
  env->Right = std::max(client.left, client.right);
  env->Top = std::min(client.top, client.bottom);
  env->Bottom = std::max(client.top, client.bottom);
  PrepareLine(env->Walls[kWallTop], env->Left, env->Top, env->Right, env->Top);
  PrepareLine(env->Walls[kWallBottom], env->Left, env->Bottom, env->Right, env->Bottom);
  PrepareLine(env->Walls[kWallLeft], env->Left, env->Top, env->Left, env->Bottom);
  PrepareLine(env->Walls[kWallRight], env->Right, env->Top, env->Right, env->Bottom);
  env->GeneCount = 10;
  env->SlotsInUse = env->population;
  if (env->Right - env->Left < 300) {
    env->Preview = 1;
    env->startNew = 1;
    env->population = 4;
    env->SlotsInUse = 4;
    env->GeneCount = 5;
  }
  // A population of 800 becomes 500, so loops up to SlotsInUse stay inside Slots.
  env->SlotsInUse = std::clamp(env->SlotsInUse, 0, kBiotSlots);
  env->Grid.Reset(env->Left, env->Top, env->Right, env->Bottom, kBiotSlots);
  for (int i = 0; i < kBiotSlots; ++i)
    if (Biot* b = env->Slots[i]) PutBiot(env, i, b);
}

void CreateMemoryDC(Environment* env, HDC dc) {
  env->MemoryDC = CreateCompatibleDC(dc);
  // The bitmap a fresh memory DC holds, selected back whenever a biot bitmap is deleted.
  HBITMAP fresh = CreateCompatibleBitmap(dc, 10, 10);
  env->MemoryInitialBitmap = static_cast<HBITMAP>(SelectObject(env->MemoryDC, fresh));
  SelectObject(env->MemoryDC, env->MemoryInitialBitmap);
  DeleteObject(fresh);
}

void DeleteAllBiots(Environment* env) {
  for (int i = 0; i < kBiotSlots; ++i) RemoveBiot(env, i);
}

void RunFrame(Environment* env) {
  env->Collisions = 0;
  for (int i = 0; i < env->SlotsInUse; ++i) {
    if (env->Slots[i]) {
      if (!StepBiot(*env->Slots[i])) {
        RemoveBiot(env, i);
        --env->Living;
      }
    } else if (i == env->SlotsInUse - 1) {
      // Drops at most one empty slot from the end per frame: the loop stops right after the
      // decrement.
      --env->SlotsInUse;
    }
  }
  if (env->Living < 4) {
    env->FlickerFreeNow = 1;
    if (env->Living == 0) {
      PlaySoundResource(env, "extinct", true);
      Sleep(1000);
      PlaySoundResource(env, "begin", false);
      env->SlotsInUse = std::clamp(env->population.load(), 0, kBiotSlots);
      LoadOrCreatePopulation(env);
    }
    Sleep(1);
  } else {
    env->FlickerFreeNow = env->noFlicker;
  }
  // Decays by 2 a frame before the new collisions are added: 5 with 3 collisions becomes 6, while
  // two a frame do not build up.
  if (env->Crowding > 0) env->Crowding -= 2;
  env->Crowding += env->Collisions;
}
