#pragma once
#include <QByteArray>

namespace velmo {

enum class Sound { Animation, Cash, Click, Drop, Remind, Siren };

// Plays one of the program's short sounds without waiting. Silent when the machine has no audio output.
void playSound(Sound sound);

// The sound as a WAV file (16-bit mono PCM), made by the program itself.
QByteArray soundWav(Sound sound);

}
