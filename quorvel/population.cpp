// The population file "quor30.dat": a count and fixed 534-byte records of every biot's genes
// and step state, little-endian. Everything else of a biot is rebuilt from them.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "environment.h"
#include "win/files.h"
#include "win/system.h"

char PopulationFilePath[MAX_PATH] = "";

namespace {

constexpr int kMaxFileCount = 499;
constexpr int kRecordSize = 534;
// One biot's record: two genomes (segment genes of 9 bytes, body genes of 11 bytes, the angle
// and the arm masks), the segment lengths, six floats, five integers, the slot colours, six
// integers and the age.
static_assert(2 * (kRings * 9 + 11 + 2 + kArms) + 2 * kSegmentSlots + 6 * 4 + 5 * 4 + kSegmentSlots + 6 * 4 + 4 ==
              kRecordSize);

// ---- Writing ----
class Writer {
 public:
  void Bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    out_.insert(out_.end(), b, b + n);
  }
  void U8(std::uint8_t v) { out_.push_back(v); }
  void I16(std::int16_t v) { U32(static_cast<std::uint16_t>(v), 2); }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v), 4); }
  void F32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits, 4);
  }
  void U32(std::uint32_t v, int bytes = 4) {
    for (int i = 0; i < bytes; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  std::vector<std::uint8_t>& data() { return out_; }

 private:
  std::vector<std::uint8_t> out_;
};

void WriteSegmentGenes(Writer& w, const SegmentGene (&genes)[kRings]) {
  for (const SegmentGene& g : genes) {
    w.U8(static_cast<std::uint8_t>(g.dx));
    w.U8(static_cast<std::uint8_t>(g.dy));
    w.Bytes(g.colours, 5);
    w.U8(g.period);
    w.U8(g.flags);
  }
}

void WriteBodyGenes(Writer& w, const BodyGenes& g) {
  w.Bytes(g.b, 11);
  w.I16(g.angle);
  w.Bytes(g.armMask, kArms);
}

void SaveBiot(const Biot& b, Writer& w) {
  WriteSegmentGenes(w, b.genome.seg);
  WriteBodyGenes(w, b.genome.body);
  WriteSegmentGenes(w, b.MateGenome.seg);
  WriteBodyGenes(w, b.MateGenome.body);
  for (std::int16_t len : b.CurLen) w.I16(len);
  for (float f : {b.VelX, b.VelY, b.FracX, b.FracY, b.Spin, b.Theta}) w.F32(f);
  for (int v : {b.MaxSegments, b.Segments, b.PosX, b.PosY, b.Energy}) w.I32(v);
  w.Bytes(b.Slot, kSegmentSlots);
  for (int v : {b.Dying, b.OwnId, b.ParentId, b.Mated, b.GrowthThreshold, b.Stage}) w.I32(v);
  w.U32(b.Age);
}

// ---- Reading: every read asks for an exact size and reports a short one ----
class Reader {
 public:
  explicit Reader(HANDLE file) : file_(file) {}
  bool Bytes(void* p, DWORD n) {
    DWORD got = 0;
    return ReadFile(file_, p, n, &got, nullptr) && got == n;
  }
  bool U32(std::uint32_t* v) {
    std::uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    *v = b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t(b[3]) << 24);
    return true;
  }
  bool I32(int* v) {
    std::uint32_t u;
    if (!U32(&u)) return false;
    *v = static_cast<int>(u);
    return true;
  }
  bool F32(float* v) {
    std::uint32_t u;
    if (!U32(&u)) return false;
    std::memcpy(v, &u, 4);
    return true;
  }

 private:
  HANDLE file_;
};

// A length outside -12..12 and a colour above 4 become 0.
bool ReadSegmentGenes(Reader& r, SegmentGene (&genes)[kRings]) {
  for (SegmentGene& g : genes) {
    std::uint8_t raw[9];
    if (!r.Bytes(raw, 9)) return false;
    g.dx = static_cast<std::int8_t>(raw[0]);
    g.dy = static_cast<std::int8_t>(raw[1]);
    if (g.dx < -12 || g.dx > 12) g.dx = 0;
    if (g.dy < -12 || g.dy > 12) g.dy = 0;
    for (int c = 0; c < 5; ++c) g.colours[c] = raw[2 + c] > 4 ? 0 : raw[2 + c];
    g.period = raw[7];
    g.flags = raw[8];
  }
  return true;
}

bool ReadBodyGenes(Reader& r, BodyGenes& g) {
  std::uint8_t raw[21];
  const bool whole = r.Bytes(raw, 21);
  if (whole) {
    std::memcpy(g.b, raw, 11);
    g.angle = static_cast<std::int16_t>(raw[11] | (raw[12] << 8));
    std::memcpy(g.armMask, raw + 13, kArms);
  }
  // The adult stage indexes the growth table: a stored value outside 1..6 is taken into range.
  g.b[9] = static_cast<std::uint8_t>(std::clamp<int>(g.b[9], 1, 6));
  return whole;
}

// Floats from a file are finite and inside the ranges a run keeps them in.
float Sane(float v, float limit) {
  if (!std::isfinite(v)) return 0;
  return std::clamp(v, -limit, limit);
}

bool LoadBiot(Biot& b, Reader& r) {
  Environment* env = b.environment;
  if (!ReadSegmentGenes(r, b.genome.seg)) return false;
  ReadBodyGenes(r, b.genome.body);
  if (!ReadSegmentGenes(r, b.MateGenome.seg)) return false;
  ReadBodyGenes(r, b.MateGenome.body);
  std::uint8_t lengths[2 * kSegmentSlots];
  if (!r.Bytes(lengths, sizeof lengths)) return false;
  for (int h = 0; h < kSegmentSlots; ++h)
    b.CurLen[h] = static_cast<std::int16_t>(lengths[2 * h] | (lengths[2 * h + 1] << 8));
  r.F32(&b.VelX);
  r.F32(&b.VelY);
  r.F32(&b.FracX);
  r.F32(&b.FracY);
  r.F32(&b.Spin);
  r.F32(&b.Theta);
  if (!r.I32(&b.MaxSegments) || !r.I32(&b.Segments) || !r.I32(&b.PosX) || !r.I32(&b.PosY) || !r.I32(&b.Energy) ||
      !r.Bytes(b.Slot, kSegmentSlots) || !r.I32(&b.Dying) || !r.I32(&b.OwnId) || !r.I32(&b.ParentId) ||
      !r.I32(&b.Mated) || !r.I32(&b.GrowthThreshold) || !r.I32(&b.Stage) || !r.U32(&b.Age)) {
    return false;
  }
  // Into range.
  b.MaxSegments = std::clamp(b.MaxSegments, 4, kSegmentSlots);
  b.Segments = std::max(std::min(b.Segments, b.MaxSegments), 1);
  const int adult = b.genome.body.b[9];
  b.Stage = std::max(std::min(b.Stage, kMaxStage), adult);
  for (auto& slot : b.Slot) {
    if (slot > 4) slot = 0;
  }
  b.VelX = Sane(b.VelX, 3);
  b.VelY = Sane(b.VelY, 3);
  b.Spin = Sane(b.Spin, 12);
  b.Theta = std::fmod(Sane(b.Theta, 1e6f), 360.0f);
  b.FracX = Sane(b.FracX, 1 << 24);
  b.FracY = Sane(b.FracY, 1 << 24);
  b.Energy = std::clamp(b.Energy, -(1 << 28), 1 << 28);
  // A position far off the field cannot fit it (and keeps the box arithmetic in range).
  constexpr int kFar = 1 << 20;
  if (b.PosX < env->Left - kFar || b.PosX > env->Right + kFar || b.PosY < env->Top - kFar ||
      b.PosY > env->Bottom + kFar) {
    return false;
  }

  b.AdultEnergy = BuildBody(b, adult) * EnergyPerLength;
  b.TotalLength = BuildBody(b, b.Stage);
  b.Capacity = EnergyPerLength * b.TotalLength;
  b.Regenerating = 1;
  SetBox(b);
  if (b.BoxLeft < env->Left || b.BoxRight > env->Right || b.BoxTop < env->Top || b.BoxBottom > env->Bottom)
    return false;
  PaintColourBitmap(b, -1);
  PaintMaskBitmap(b);
  RememberDrawnPosition(b);
  return true;
}

// Loads the stored population; false when nothing usable was there.
bool LoadStored(Environment* env) {
  HANDLE file = CreateFileA(PopulationFilePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  Reader reader(file);
  int count = 0;
  if (!reader.I32(&count) || count < 1 || count > kMaxFileCount) {
    CloseHandle(file);
    return false;
  }
  env->Living = 0;
  for (int i = 0; i < count; ++i) {
    RemoveBiot(env, i);
    PutBiot(env, i, new Biot(env));
    if (LoadBiot(*env->Slots[i], reader)) {
      ++env->Living;
    } else {
      RemoveBiot(env, i);
    }
  }
  CloseHandle(file);
  if (env->Living == 0) return false;
  env->SlotsInUse = count;
  // New identities start above every loaded one: two biots of one identity would count as one
  // in contacts and in the family rules of fights.
  for (int i = 0; i < count; ++i)
    if (const Biot* b = env->Slots[i]) env->NextId = std::max({env->NextId, b->OwnId, b->ParentId});
  return true;
}

}  // namespace

void ComputePopulationFilePath() {
  char system[MAX_PATH] = "";
  GetSystemDirectoryA(system, MAX_PATH);
  std::string path = std::string(system) + "\\quor30.dat";
  path.resize(std::min<std::size_t>(path.size(), MAX_PATH - 1));
  // The simulation thread may be reading it; an unchanged path is not written again.
  if (path != PopulationFilePath) std::memcpy(PopulationFilePath, path.c_str(), path.size() + 1);
}

void SavePopulation(Environment* env) {
  if (env->Living <= 0 || env->Preview) return;
  Writer w;
  w.I32(0);
  int count = 0;
  for (Biot* b : env->Slots) {
    if (!b) continue;
    SaveBiot(*b, w);
    ++count;
  }
  // The count says how many records follow (the living count, when the books agree).
  std::vector<std::uint8_t>& data = w.data();
  for (int i = 0; i < 4; ++i) data[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(count) >> (8 * i));
  // Written to a temporary file beside the old one and renamed into place when closed.
  HANDLE file = CreateFileA(PopulationFilePath, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
  CloseHandle(file);
}

void LoadOrCreatePopulation(Environment* env) {
  const int n = std::clamp(env->population.load(), 0, kBiotSlots);
  if (env->startNew != 1) {
    // Within one run the file is read at most once: a later extinction starts new.
    env->startNew = 1;
    if (LoadStored(env)) return;
  }
  env->Living = 0;
  for (int i = 0; i < n; ++i) {
    RemoveBiot(env, i);
    PutBiot(env, i, new Biot(env));
    RandomizeBiot(*env->Slots[i]);
    ++env->Living;
  }
}
