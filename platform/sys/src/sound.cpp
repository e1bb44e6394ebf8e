// sndPlaySoundA on Qt Multimedia: one worker thread with its own event loop owns the audio
// sink; callers hand it a copy of the samples and wait on a small completion record.

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

#include "layer/paths.h"
#include "layer/sound.h"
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
  std::shared_ptr<Completion> completion;
};

// State touched only on the worker thread.
struct Playing {
  std::unique_ptr<QAudioSink> sink;
  std::unique_ptr<QBuffer> buffer;
  std::unique_ptr<QTimer> limit;
  std::shared_ptr<Completion> completion;
};

class Player {
 public:
  // The player, or null before the program made its Qt application: an event loop on another
  // thread needs one.
  static Player* Instance() {
    if (!QCoreApplication::instance()) return nullptr;
    // Never destroyed: the worker thread may still be playing while the process exits, and Qt's
    // own statics may be gone by the time a static destructor would run.
    static Player* player = new Player;
    return player;
  }

  bool Busy() const { return busy_.load(); }

  bool Play(Request request, bool wait) {
    auto completion = std::make_shared<Completion>();
    request.completion = completion;
    const int lengthMs = request.lengthMs;
    QMetaObject::invokeMethod(
        context_, [this, r = std::move(request)]() mutable { StartOnWorker(std::move(r)); }, Qt::QueuedConnection);
    const auto now = Clock::now();
    if (!completion->WaitStarted(now + std::chrono::seconds(5))) return false;
    if (!wait) return true;
    // A sink that never reports its end is given up on well after the sound's length.
    return completion->WaitFinished(now + std::chrono::milliseconds(2 * lengthMs + 5000));
  }

  void Stop() {
    auto done = std::make_shared<Completion>();
    QMetaObject::invokeMethod(
        context_,
        [this, done] {
          StopOnWorker();
          done->Finish();
        },
        Qt::QueuedConnection);
    done->WaitFinished(Clock::now() + std::chrono::seconds(2));
  }

  bool HasOutput() {
    auto done = std::make_shared<Completion>();
    QMetaObject::invokeMethod(
        context_, [done] { done->Start(!QMediaDevices::defaultAudioOutput().isNull()); }, Qt::QueuedConnection);
    return done->WaitStarted(Clock::now() + std::chrono::seconds(5));
  }

 private:
  Player() : thread_(new QThread), context_(new QObject) {
    thread_->setObjectName("sound");
    context_->moveToThread(thread_);
    thread_->start();
  }

  // May run inside a signal of the sink or the timer, so they are deleted later, not here.
  void StopOnWorker() {
    if (playing_.sink) {
      playing_.sink->disconnect();
      playing_.sink->stop();
      playing_.sink.release()->deleteLater();
    }
    if (playing_.buffer) playing_.buffer.release()->deleteLater();
    if (playing_.limit) {
      playing_.limit->stop();
      playing_.limit.release()->deleteLater();
    }
    if (playing_.completion) playing_.completion->Finish();
    playing_.completion.reset();
    busy_ = false;
  }

  void StartOnWorker(Request request) {
    StopOnWorker();
    ++generation_;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(request.format)) {
      request.completion->Start(false);
      request.completion->Finish();
      return;
    }
    playing_.completion = request.completion;
    playing_.buffer = std::make_unique<QBuffer>();
    playing_.buffer->setData(request.samples);
    playing_.buffer->open(QIODevice::ReadOnly);
    playing_.sink = std::make_unique<QAudioSink>(device, request.format);
    const bool loop = request.loop;
    QObject::connect(playing_.sink.get(), &QAudioSink::stateChanged, context_, [this, loop](QAudio::State state) {
      if (state == QAudio::IdleState && loop) {
        QTimer::singleShot(0, context_, [this, generation = generation_] {
          if (generation != generation_ || !playing_.sink) return;
          playing_.buffer->seek(0);
          playing_.sink->start(playing_.buffer.get());
        });
      } else if (state == QAudio::IdleState || state == QAudio::StoppedState) {
        StopOnWorker();
      }
    });
    if (!loop) {
      playing_.limit = std::make_unique<QTimer>();
      playing_.limit->setSingleShot(true);
      QObject::connect(playing_.limit.get(), &QTimer::timeout, context_, [this] { StopOnWorker(); });
      playing_.limit->start(2 * request.lengthMs + 3000);
    }
    busy_ = true;
    playing_.sink->start(playing_.buffer.get());
    const bool ok = playing_.sink->error() == QAudio::NoError;
    request.completion->Start(ok);
    if (!ok) StopOnWorker();
  }

  QThread* thread_;
  QObject* context_;
  Playing playing_;
  unsigned generation_ = 0;  // worker thread only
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

bool HasAudioOutput() {
  Player* player = Player::Instance();
  return player && player->HasOutput();
}

}  // namespace layer::sys

BOOL sndPlaySoundA(LPCSTR lpszSound, UINT fuSound) {
  using namespace layer::sys;
  Player* player = Player::Instance();
  if (!lpszSound) {
    if (player) player->Stop();
    return TRUE;
  }
  const auto image = ReadImage(lpszSound, fuSound);
  const auto wave = image ? ParseWave(*image) : std::nullopt;
  if (!wave) {
    SetLastError(ERROR_BAD_FORMAT);
    return FALSE;
  }
  if (!player) return FALSE;  // no Qt application: no audio output
  if ((fuSound & SND_NOSTOP) && player->Busy()) return FALSE;

  Request request;
  request.format.setSampleRate(static_cast<int>(wave->sampleRate));
  request.format.setChannelCount(wave->channels);
  request.format.setSampleFormat(wave->bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
  request.samples = QByteArray(reinterpret_cast<const char*>(wave->samples.data()),
                               static_cast<qsizetype>(wave->samples.size()));
  const bool async = fuSound & SND_ASYNC;
  request.loop = async && (fuSound & SND_LOOP);
  request.lengthMs = static_cast<int>(wave->Seconds() * 1000.0);
  return player->Play(std::move(request), !async) ? TRUE : FALSE;
}
