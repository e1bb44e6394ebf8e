// sndPlaySoundA on Qt Multimedia: one worker thread owns the audio sink; callers hand it a copy
// of the samples and wait on a small completion record.

#include "layer/sound.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "layer/paths.h"
#include "layer/threads.h"
#include "win/sound.h"
#include "win/system.h"

namespace layer::sys {
namespace {

using Clock = std::chrono::steady_clock;

// How a play request ends, shared by the caller and the worker.
class Completion {
 public:
  void Start(bool ok) {
    std::lock_guard lock(mutex_);
    started_ = true;
    ok_ = ok;
    cv_.notify_all();
  }
  void Finish() {
    std::lock_guard lock(mutex_);
    started_ = finished_ = true;
    cv_.notify_all();
  }
  // Waits for the start (or the end) up to the deadline; the start's result, false when the
  // worker did not answer in time.
  bool WaitStarted(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    return cv_.wait_until(lock, deadline, [&] { return started_; }) && ok_;
  }
  bool WaitFinished(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    cv_.wait_until(lock, deadline, [&] { return finished_; });
    return ok_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool started_ = false, finished_ = false, ok_ = false;
};

struct Request {
  QAudioFormat format;
  QByteArray samples;
  bool loop = false;
  int lengthMs = 0;
};

// The sound thread: it takes jobs from a queue under a plain mutex (so that handing over a
// request is visible to the thread checkers too), and while a sound plays it lets Qt run the
// sink's events between looks at the sink's state. The sink and its buffer live and die on this
// thread only.
class Player {
 public:
  // Never destroyed: the thread may still be playing while the process exits, and Qt's own
  // statics may be gone by the time a static destructor would run.
  static Player& Instance() {
    static Player* player = new Player;
    return *player;
  }

  bool Busy() const { return busy_.load(); }

  bool Play(Request request, bool wait) {
    const int lengthMs = request.lengthMs;
    auto done = Post(Job{Job::Kind::Play, std::move(request)});
    const auto now = Clock::now();
    if (!done->WaitStarted(now + std::chrono::seconds(5))) return false;
    if (!wait) return true;
    // The worker ends the sound by its length; this limit only guards against a worker that
    // does not answer at all.
    return done->WaitFinished(now + std::chrono::seconds(5) + PlayedWithin(lengthMs));
  }

  void Stop() { Post(Job{Job::Kind::Stop, {}})->WaitFinished(Clock::now() + std::chrono::seconds(2)); }

  bool HasOutput() { return Post(Job{Job::Kind::Probe, {}})->WaitStarted(Clock::now() + std::chrono::seconds(5)); }

 private:
  struct Job {
    enum class Kind { Play, Stop, Probe } kind;
    Request request;
    std::shared_ptr<Completion> done = std::make_shared<Completion>();
  };

  // Worker-thread state of the sound that plays.
  struct Playing {
    std::unique_ptr<QBuffer> buffer;
    std::unique_ptr<QAudioSink> sink;
    std::shared_ptr<Completion> done;
    Clock::time_point deadline;
    bool loop = false;
  };

  Player() {
    thread_ = QThread::create([this] { Run(); });
    thread_->setObjectName("sound");
    thread_->start();
  }

  std::shared_ptr<Completion> Post(Job job) {
    auto done = job.done;
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return done;
  }

  void Run() {
    Playing playing;
    for (;;) {
      std::optional<Job> job;
      {
        std::unique_lock lock(mutex_);
        // Idle, the thread sleeps; while a sound plays it looks in every few milliseconds.
        if (playing.sink)
          wake_.wait_for(lock, std::chrono::milliseconds(10), [&] { return !jobs_.empty(); });
        else
          wake_.wait(lock, [&] { return !jobs_.empty(); });
        if (!jobs_.empty()) {
          job = std::move(jobs_.front());
          jobs_.pop_front();
        }
      }
      if (job) Handle(std::move(*job), playing);
      if (playing.sink) {
        QCoreApplication::processEvents();
        Check(playing);
      }
    }
  }

  void Handle(Job job, Playing& playing) {
    switch (job.kind) {
      case Job::Kind::Probe: job.done->Start(!QMediaDevices::defaultAudioOutput().isNull()); break;
      case Job::Kind::Stop:
        End(playing);
        job.done->Finish();
        break;
      case Job::Kind::Play:
        End(playing);
        Begin(std::move(job), playing);
        break;
    }
  }

  void Begin(Job job, Playing& playing) {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(job.request.format)) {
      job.done->Start(false);
      job.done->Finish();
      return;
    }
    playing.buffer = std::make_unique<QBuffer>();
    playing.buffer->setData(job.request.samples);
    playing.buffer->open(QIODevice::ReadOnly);
    playing.sink = std::make_unique<QAudioSink>(device, job.request.format);
    playing.done = job.done;
    playing.loop = job.request.loop;
    playing.sink->start(playing.buffer.get());
    playing.deadline = Clock::now() + PlayedWithin(job.request.lengthMs);
    const bool ok = playing.sink->error() == QAudio::NoError;
    job.done->Start(ok);
    busy_ = ok;
    if (!ok) End(playing);
  }

  // A sink reports its end when its buffer has run dry, which some outputs (a server that is
  // not there, a null device) never do: by then the samples have been played anyway, and a
  // caller of a synchronous sound waits no longer than the sound lasts and a tenth.
  static std::chrono::milliseconds PlayedWithin(int lengthMs) {
    return std::chrono::milliseconds(lengthMs + lengthMs / 10 + 20);
  }

  // Ends the sound when the sink has played it all, failed, or overstayed its time.
  void Check(Playing& playing) {
    const QAudio::State state = playing.sink->state();
    if (state == QAudio::IdleState && playing.loop) {
      playing.buffer->seek(0);
      playing.sink->start(playing.buffer.get());
      return;
    }
    if (state == QAudio::IdleState || state == QAudio::StoppedState ||
        (!playing.loop && Clock::now() > playing.deadline))
      End(playing);
  }

  void End(Playing& playing) {
    if (playing.sink) playing.sink->stop();
    playing.sink.reset();
    playing.buffer.reset();
    if (playing.done) playing.done->Finish();
    playing.done.reset();
    busy_ = false;
  }

  QThread* thread_ = nullptr;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::atomic<bool> busy_{false};
};

std::optional<std::vector<std::uint8_t>> ReadImage(LPCSTR sound, UINT flags) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(sound);
  if (flags & SND_MEMORY) {
    const std::size_t length = RiffImageLength(bytes);
    if (length == 0) return std::nullopt;
    return std::vector<std::uint8_t>(bytes, bytes + length);
  }
  auto path = HostPath(sound);
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> image(kMaxWaveImage + 1);
  in.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(image.size()));
  image.resize(static_cast<std::size_t>(in.gcount()));
  return image;
}

}  // namespace

bool HasAudioOutput() { return Player::Instance().HasOutput(); }

}  // namespace layer::sys

BOOL sndPlaySoundA(LPCSTR lpszSound, UINT fuSound) {
  using namespace layer::sys;
  layer::SafePoint();
  Player& player = Player::Instance();
  if (!lpszSound) {
    player.Stop();
    return TRUE;
  }
  const auto image = ReadImage(lpszSound, fuSound);
  const auto wave = image ? ParseWave(*image) : std::nullopt;
  if (!wave) {
    SetLastError(ERROR_BAD_FORMAT);
    return FALSE;
  }
  if ((fuSound & SND_NOSTOP) && player.Busy()) return FALSE;

  Request request;
  request.format.setSampleRate(static_cast<int>(wave->sampleRate));
  request.format.setChannelCount(wave->channels);
  request.format.setSampleFormat(wave->bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
  request.samples =
      QByteArray(reinterpret_cast<const char*>(wave->samples.data()), static_cast<qsizetype>(wave->samples.size()));
  const bool async = fuSound & SND_ASYNC;
  request.loop = async && (fuSound & SND_LOOP);
  request.lengthMs = static_cast<int>(wave->Seconds() * 1000.0);
  std::optional<layer::LayerWait> playing;  // a synchronous sound is a wait
  if (!async) playing.emplace();
  return player.Play(std::move(request), !async) ? TRUE : FALSE;
}
