/*
 * Synthesises each program sound as an in-memory WAV, writes it once to a cache folder and plays
 * it through a cached QSoundEffect. A Sound maps to a list of tones, and soundWav turns them into
 * 16-bit mono samples behind a RIFF header. soundFile stores the WAV on disk the first time a
 * sound is asked for. playSound creates one effect per sound on first use and reuses it
 * afterwards.
 */
#include "widgets/sounds.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QStandardPaths>
#include <QUrl>
#include <QtEndian>
#include <cmath>
#include <vector>

namespace velmo {

namespace {

// Samples per second; a 60 ms tone gives 22050 × 60 / 1000 = 1323 samples.
constexpr int kSampleRate = 22050;

struct Tone {
    double frequency; // 0 = pause
    int milliseconds;
};

std::vector<Tone> tonesOf(Sound sound)
{
    switch (sound) {
    case Sound::Animation: return {{523, 60}, {659, 60}, {784, 60}, {1047, 90}};
    case Sound::Cash: return {{1568, 70}, {0, 30}, {2093, 160}};
    case Sound::Click: return {{2000, 12}};
    case Sound::Drop: return {{880, 40}, {440, 80}};
    case Sound::Remind: return {{880, 150}, {0, 80}, {880, 150}, {0, 80}, {1175, 250}};
    case Sound::Siren: return {{660, 120}, {880, 120}, {660, 120}, {880, 120}};
    }
    return {};
}

void appendLe16(QByteArray &out, quint16 v) { char b[2]; qToLittleEndian(v, b); out.append(b, 2); }
void appendLe32(QByteArray &out, quint32 v) { char b[4]; qToLittleEndian(v, b); out.append(b, 4); }

QString soundFile(Sound sound)
{
    // Holds the path per sound for the rest of the run, so each file is written once.
    static QHash<int, QString> files;
    const int key = static_cast<int>(sound);
    if (files.contains(key))
        return files.value(key);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // Uses the temp folder when the platform reports no cache location.
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/sound%1.wav").arg(key);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(soundWav(sound));
    files.insert(key, path);
    return path;
}

}

QByteArray soundWav(Sound sound)
{
    QByteArray samples;
    for (const Tone &tone : tonesOf(sound)) {
        const int count = kSampleRate * tone.milliseconds / 1000;
        for (int i = 0; i < count; ++i) {
            // A short fade in and out avoids clicks at the edges of each tone.
            const double edge = std::min({1.0, i / 200.0, (count - i) / 200.0});
            const double value = tone.frequency > 0
                                     ? 0.4 * edge * std::sin(2.0 * M_PI * tone.frequency * i / kSampleRate)
                                     : 0.0;
            // Peak amplitude is 0.4 × 32767 ≈ 13107; the value is stored as a signed 16-bit
            // sample.
            appendLe16(samples, static_cast<quint16>(static_cast<qint16>(value * 32767)));
        }
    }
    QByteArray wav("RIFF");
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 of the fmt chunk and
    // 8 of the data header make the 36.
    appendLe32(wav, 36 + samples.size());
    wav.append("WAVEfmt ");
    appendLe32(wav, 16);
    appendLe16(wav, 1);              // PCM
    appendLe16(wav, 1);              // mono
    appendLe32(wav, kSampleRate);
    // Byte rate, then a block align of 2: one 16-bit mono sample per frame.
    appendLe32(wav, kSampleRate * 2);
    appendLe16(wav, 2);
    appendLe16(wav, 16);
    wav.append("data");
    appendLe32(wav, samples.size());
    wav.append(samples);
    return wav;
}

void playSound(Sound sound)
{
    // Returns before any effect or file is made when there is no output device.
    if (QMediaDevices::audioOutputs().isEmpty())
        return;
    static QHash<int, QSoundEffect *> effects;
    const int key = static_cast<int>(sound);
    QSoundEffect *effect = effects.value(key);
    if (!effect) {
        effect = new QSoundEffect();
        effect->setSource(QUrl::fromLocalFile(soundFile(sound)));
        effects.insert(key, effect);
    }
    effect->play();
}

}
