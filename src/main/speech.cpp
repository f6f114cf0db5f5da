#include "main/speech.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "deskview/invoke.hpp"
#include "main/speech_process.hpp"
#include "main/speech_text.hpp"
#include "signin/white_space.hpp"

namespace {

// The probe of tts_available, kept for the whole run; only the main thread touches it.
bool tts_probed = false;
bool tts_probe_available = false;

float as_float(double value) {
    if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
    if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

}  // namespace

void tts_available(deskview::Invoke& call) {
    if (!tts_probed) {
        tts_probe_available = tts_backend().has_value();
        tts_probed = true;
    }
    call.resolve(tts_probe_available);
}

void tts_stop(deskview::Invoke& call) {
    if (tts_backend()) speech_cancel();
    call.resolve(nullptr);
}

void tts_speak(deskview::Invoke& call) {
    auto text = call.arg_string("text");
    if (!text) return call.reject(text.error());
    auto lang = call.arg_opt_string("lang");
    if (!lang) return call.reject(lang.error());
    auto rate = call.arg_opt_number("rate");
    if (!rate) return call.reject(rate.error());

    const auto tool = tts_backend();
    if (!tool) return call.reject("no tts backend");

    // NULs go before the cut and the blank test, so that the text spoken is the text tested.
    const std::string whole = without_nul(*text);
    const std::string_view cut = speech_cut(whole);
    if (is_blank(cut)) return call.resolve(nullptr);

    speech_cancel();

    std::vector<std::string> argv{*tool, "-r", speech_rate_value(as_float(rate->value_or(1.0)))};
    if (*lang) {
        argv.emplace_back("-l");
        argv.emplace_back(speech_language_part(**lang));
    }
    // "--" ends the tool's options, so a text that begins with "-" is always spoken as text.
    argv.emplace_back("--");
    argv.emplace_back(cut);
    if (auto started = speech_start(argv); !started) return call.reject(started.error());
    call.resolve(nullptr);
}
