/* SPDX-License-Identifier: Zlib */
// Progress on stderr: a bar redrawn in place on a terminal, a plain line
// every few seconds anywhere else, or nothing.
#ifndef PELLICOR_CLI_PROGRESSBAR_H
#define PELLICOR_CLI_PROGRESSBAR_H

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace pellicor {
namespace cli {

class ProgressBar {
public:
    enum Mode { MODE_NONE, MODE_TERMINAL, MODE_PLAIN };

    // The mode that suits fp: a terminal gets the bar.
    static Mode ModeFor(std::FILE *fp, bool bQuiet);

    ProgressBar(std::FILE *fp, Mode eMode);

    // Shows llDone of llTotal bytes under strLabel; draws only when the
    // last drawing is old enough (a tenth of a second on a terminal, a
    // few seconds for plain lines).
    void Update(const std::string &strLabel, int64_t llDone, int64_t llTotal);
    // Takes the bar off the terminal so that a message can be printed; the
    // next Update draws it again.
    void Clear();

private:
    std::string Line(const std::string &strLabel, int64_t llDone, int64_t llTotal, bool bBar) const;
    void Draw(const std::string &strLabel, int64_t llDone, int64_t llTotal);
    int Width() const;

    std::FILE *m_pOut;
    Mode m_eMode;
    bool m_bShown;
    std::chrono::steady_clock::time_point m_tStart;
    std::chrono::steady_clock::time_point m_tLast;
    bool m_bDrawnOnce;
};

} // namespace cli
} // namespace pellicor

#endif
