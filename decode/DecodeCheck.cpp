// SPDX-License-Identifier: Zlib
#include "DecodeCheck.h"

#include <algorithm>
#include <atomic>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace pellicor {
namespace decode {

// A decoder says what it conceals only in its log: an error there while a
// packet is decoded marks that packet's picture. Slice threads log from
// their own threads, within the call that decodes the packet.
static std::atomic<bool> s_bErrorLogged(false);

static void NoteLog(void *, int nLevel, const char *, va_list)
{
    if (nLevel <= AV_LOG_ERROR)
        s_bErrorLogged = true;
}

namespace {

struct Input {
    const ReadAt *pRead;
    int64_t llSize;
    int64_t llPos;
};

struct Picture {
    int64_t llPts;
    int nType; // AV_PICTURE_TYPE_*
    bool bDamaged;
    int64_t llPos;
};

struct AudioFrame {
    int64_t llPts;
    int64_t llDuration;
    bool bDamaged;
    int64_t llPos;
};

struct FormatCloser {
    void operator()(AVFormatContext *p) const { avformat_close_input(&p); }
};
struct CodecCloser {
    void operator()(AVCodecContext *p) const { avcodec_free_context(&p); }
};
struct IoCloser {
    void operator()(AVIOContext *p) const
    {
        av_freep(&p->buffer);
        avio_context_free(&p);
    }
};
struct PacketCloser {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct FrameCloser {
    void operator()(AVFrame *p) const { av_frame_free(&p); }
};
typedef std::unique_ptr<AVCodecContext, CodecCloser> CodecPtr;

struct Decoder {
    int nStream;
    CodecPtr pCodec;
    bool bVideo;
    // Each packet sent, by its number: where it lies, and whether its
    // decoding failed or logged an error. A frame carries its packet's
    // number back through the decoder's reordering (time stamps repeat
    // where a title set's titles each start their clock afresh).
    std::vector<int64_t> vPos;
    std::vector<bool> vFailed;
};

} // namespace

static int ReadPacket(void *pOpaque, uint8_t *pBuf, int nSize)
{
    Input *p = static_cast<Input *>(pOpaque);
    const int64_t n = (*p->pRead)(pBuf, nSize, p->llPos);
    if (n <= 0)
        return n == 0 ? AVERROR_EOF : AVERROR(EIO);
    p->llPos += n;
    return int(n);
}

static int64_t SeekTo(void *pOpaque, int64_t llOffset, int nWhence)
{
    Input *p = static_cast<Input *>(pOpaque);
    switch (nWhence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return p->llSize;
    case SEEK_SET: p->llPos = llOffset; break;
    case SEEK_CUR: p->llPos += llOffset; break;
    case SEEK_END: p->llPos = p->llSize + llOffset; break;
    default: return -1;
    }
    return p->llPos;
}

static CodecPtr OpenDecoder(const AVStream &stream, bool bVideo)
{
    const AVCodec *pCodec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!pCodec)
        return CodecPtr();
    CodecPtr p(avcodec_alloc_context3(pCodec));
    if (!p || avcodec_parameters_to_context(p.get(), stream.codecpar) < 0)
        return CodecPtr();
    p->pkt_timebase = stream.time_base;
    if (bVideo) {
        // Slices side by side, but each picture whole within the call that
        // decodes its packet, so that what it logs is its own.
        p->thread_type = FF_THREAD_SLICE;
        p->thread_count = 0;
    }
    if (avcodec_open2(p.get(), pCodec, nullptr) < 0)
        return CodecPtr();
    return p;
}

// Takes every frame the decoder has ready.
static void TakeFrames(Decoder &d, AVFrame *pFrame, std::vector<Picture> &vPictures, std::vector<AudioFrame> &vAudio)
{
    while (avcodec_receive_frame(d.pCodec.get(), pFrame) == 0) {
        const int64_t llPts = pFrame->best_effort_timestamp;
        const int64_t llPacket = pFrame->reordered_opaque;
        const bool bKnown = llPacket >= 0 && size_t(llPacket) < d.vPos.size();
        const bool bMarked = pFrame->decode_error_flags != 0 || (pFrame->flags & AV_FRAME_FLAG_CORRUPT) != 0 ||
                             (bKnown && d.vFailed[size_t(llPacket)]);
        const int64_t llPos = bKnown ? d.vPos[size_t(llPacket)] : -1;
        if (d.bVideo)
            vPictures.push_back(Picture{llPts, int(pFrame->pict_type), bMarked, llPos});
        else
            vAudio.push_back(AudioFrame{
                llPts,
                pFrame->sample_rate > 0
                    ? av_rescale_q(pFrame->nb_samples, AVRational{1, pFrame->sample_rate}, d.pCodec->pkt_timebase)
                    : 0,
                bMarked, llPos});
        av_frame_unref(pFrame);
    }
}

static void Decode(Decoder &d, const AVPacket *pPacket, AVFrame *pFrame, std::vector<Picture> &vPictures,
                   std::vector<AudioFrame> &vAudio)
{
    s_bErrorLogged = false;
    if (pPacket) {
        d.pCodec->reordered_opaque = int64_t(d.vPos.size());
        d.vPos.push_back(pPacket->pos);
        d.vFailed.push_back(false);
    }
    const int nSent = avcodec_send_packet(d.pCodec.get(), pPacket);
    if (pPacket && ((nSent < 0 && nSent != AVERROR(EAGAIN)) || s_bErrorLogged))
        d.vFailed.back() = true;
    TakeFrames(d, pFrame, vPictures, vAudio);
}

// A reference picture (I or P) that is damaged spoils the pictures
// predicted from it: in display order, the B pictures just before it and
// everything after it up to the next I picture.
static void Propagate(std::vector<Picture> &v)
{
    std::vector<bool> vSpoilt(v.size(), false);
    size_t nLastRef = 0;
    bool bSpoiling = false;
    for (size_t i = 0; i < v.size(); ++i) {
        const bool bRef = v[i].nType == AV_PICTURE_TYPE_I || v[i].nType == AV_PICTURE_TYPE_P;
        if (v[i].nType == AV_PICTURE_TYPE_I)
            bSpoiling = false;
        if (bSpoiling)
            vSpoilt[i] = true;
        if (bRef && v[i].bDamaged) {
            for (size_t j = nLastRef + (i > 0 ? 1 : 0); j < i; ++j)
                vSpoilt[j] = vSpoilt[j] || v[j].nType == AV_PICTURE_TYPE_B;
            bSpoiling = true;
        }
        if (bRef)
            nLastRef = i;
    }
    for (size_t i = 0; i < v.size(); ++i)
        v[i].bDamaged = v[i].bDamaged || vSpoilt[i];
}

// Stretches of damaged items in time order; a lost one between two
// damaged ones keeps the stretch going.
template <typename Item, typename Length>
static void Stretches(const std::vector<Item> &v, bool bAudio, double dTick, int64_t llStart, Length length,
                      DecodeResult &result)
{
    for (size_t i = 0; i < v.size();) {
        if (!v[i].bDamaged) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j + 1 < v.size() && v[j + 1].bDamaged)
            ++j;
        DecodedStretch s;
        s.bAudio = bAudio;
        s.dStart = double(v[i].llPts - llStart) * dTick;
        s.dEnd = double(v[j].llPts + length(v[j]) - llStart) * dTick;
        s.llCount = int64_t(j - i + 1);
        s.llOffset = v[i].llPos;
        result.vStretches.push_back(s);
        i = j + 1;
    }
}

// Where the time stamps in decoder order step back, or on by more than
// llJump, the clock was started again: what follows is moved to go on
// where the last one ended.
template <typename Item> static void Unwrap(std::vector<Item> &v, int64_t llJump)
{
    int64_t llShift = 0, llLast = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const int64_t llPts = v[i].llPts + llShift;
        if (i > 0 && (llPts < llLast - llJump || llPts > llLast + 10 * llJump)) {
            // One step on, as the last two were apart.
            const int64_t llStep = i > 1 && v[i - 1].llPts > v[i - 2].llPts ? v[i - 1].llPts - v[i - 2].llPts : 0;
            llShift = llLast + llStep - v[i].llPts;
            v[i].llPts = llLast + llStep;
        } else {
            v[i].llPts = llPts;
        }
        llLast = std::max(llLast, v[i].llPts);
    }
}

bool DecodeStream(const ReadAt &read, int64_t llSize, DecodeResult &result, std::string &strError)
{
    result = DecodeResult();
    av_log_set_callback(&NoteLog);
    Input input{&read, llSize, 0};
    const int kBuffer = 1 << 16;
    uint8_t *pBuffer = static_cast<uint8_t *>(av_malloc(kBuffer));
    std::unique_ptr<AVIOContext, IoCloser> pIo(
        pBuffer ? avio_alloc_context(pBuffer, kBuffer, 0, &input, &ReadPacket, nullptr, &SeekTo) : nullptr);
    if (!pIo) {
        av_free(pBuffer);
        strError = "out of memory";
        return false;
    }
    AVFormatContext *pRaw = avformat_alloc_context();
    if (!pRaw) {
        strError = "out of memory";
        return false;
    }
    pRaw->pb = pIo.get();
    pRaw->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_open_input(&pRaw, nullptr, av_find_input_format("mpeg"), nullptr) < 0) {
        strError = "it cannot be read as an MPEG program stream";
        return false;
    }
    std::unique_ptr<AVFormatContext, FormatCloser> pFormat(pRaw);
    avformat_find_stream_info(pFormat.get(), nullptr);

    std::vector<Decoder> vDecoders;
    int nVideo = -1;
    for (unsigned i = 0; i < pFormat->nb_streams; ++i) {
        const AVStream &stream = *pFormat->streams[i];
        const AVMediaType eType = stream.codecpar->codec_type;
        const bool bVideo = eType == AVMEDIA_TYPE_VIDEO;
        if ((!bVideo && eType != AVMEDIA_TYPE_AUDIO) || (bVideo && nVideo >= 0))
            continue;
        CodecPtr pCodec = OpenDecoder(stream, bVideo);
        if (!pCodec)
            continue;
        if (bVideo)
            nVideo = int(i);
        vDecoders.push_back(Decoder{int(i), std::move(pCodec), bVideo, {}, {}});
        vDecoders.back().vPos.reserve(1 << 16);
    }
    if (vDecoders.empty()) {
        strError = "it holds no video or audio that can be decoded";
        return false;
    }
    std::unique_ptr<AVPacket, PacketCloser> pPacket(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameCloser> pFrame(av_frame_alloc());
    std::vector<Picture> vPictures;
    std::vector<AudioFrame> vAudio;
    while (av_read_frame(pFormat.get(), pPacket.get()) >= 0) {
        for (Decoder &d : vDecoders)
            if (d.nStream == pPacket->stream_index)
                Decode(d, pPacket.get(), pFrame.get(), vPictures, vAudio);
        av_packet_unref(pPacket.get());
    }
    for (Decoder &d : vDecoders)
        Decode(d, nullptr, pFrame.get(), vPictures, vAudio);
    av_log_set_callback(&av_log_default_callback);

    const AVStream *pTimed = pFormat->streams[nVideo >= 0 ? nVideo : vDecoders[0].nStream];
    const double dTick = av_q2d(pTimed->time_base);
    const auto byPts = [](const auto &a, const auto &b) { return a.llPts < b.llPts; };
    // A title set's titles each start their clock afresh: times are laid
    // end to end where the clock jumps.
    const int64_t llJump = int64_t(1 / dTick);
    Unwrap(vPictures, llJump);
    Unwrap(vAudio, llJump);
    std::stable_sort(vPictures.begin(), vPictures.end(), byPts);
    // An audio packet's time stamp can be a frame off where the muxer put
    // it (two in a row that say the same): within a frame and a half of
    // where the one before ends, a frame follows on; only a larger step is
    // frames lost.
    for (size_t i = 1; i < vAudio.size(); ++i) {
        const int64_t llExpected = vAudio[i - 1].llPts + vAudio[i - 1].llDuration;
        const int64_t llOff = vAudio[i].llPts - llExpected;
        if (llOff > -vAudio[i - 1].llDuration * 3 / 2 && llOff < vAudio[i - 1].llDuration * 3 / 2)
            vAudio[i].llPts = llExpected;
    }
    std::stable_sort(vAudio.begin(), vAudio.end(), byPts);
    Propagate(vPictures);

    // A picture's length: the stream's frame rate, else the commonest step.
    const AVRational rate = pTimed->avg_frame_rate.num > 0 ? pTimed->avg_frame_rate : pTimed->r_frame_rate;
    const int64_t llFrame = rate.num > 0 ? av_rescale_q(1, av_inv_q(rate), pTimed->time_base) : 1;
    // Pictures lost between two decoded ones count as damaged pictures.
    std::vector<Picture> vAll;
    for (size_t i = 0; i < vPictures.size(); ++i) {
        if (i > 0 && llFrame > 0) {
            const int64_t llGap = vPictures[i].llPts - vPictures[i - 1].llPts;
            const int64_t llLost = (llGap + llFrame / 2) / llFrame - 1;
            for (int64_t k = 1; k <= llLost; ++k)
                vAll.push_back(Picture{vPictures[i - 1].llPts + k * llFrame, 0, true, -1});
        }
        vAll.push_back(vPictures[i]);
    }
    const int64_t llStart = pFormat->start_time != AV_NOPTS_VALUE
                                ? av_rescale_q(pFormat->start_time, AV_TIME_BASE_Q, pTimed->time_base)
                                : (vAll.empty() ? 0 : vAll.front().llPts);
    result.llPictures = int64_t(vAll.size());
    for (const Picture &p : vAll)
        result.llPicturesDamaged += p.bDamaged ? 1 : 0;
    // Audio frames lost between two decoded ones count as damaged too.
    std::vector<AudioFrame> vAllAudio;
    for (size_t i = 0; i < vAudio.size(); ++i) {
        const int64_t llStep = i > 0 ? vAudio[i - 1].llDuration : 0;
        if (llStep > 0) {
            const int64_t llLost = (vAudio[i].llPts - vAudio[i - 1].llPts + llStep / 2) / llStep - 1;
            for (int64_t k = 1; k <= llLost; ++k)
                vAllAudio.push_back(AudioFrame{vAudio[i - 1].llPts + k * llStep, llStep, true, -1});
        }
        vAllAudio.push_back(vAudio[i]);
    }
    vAudio.swap(vAllAudio);
    result.llAudioFrames = int64_t(vAudio.size());
    for (const AudioFrame &a : vAudio)
        result.llAudioDamaged += a.bDamaged ? 1 : 0;
    Stretches(
        vAll, false, dTick, llStart, [llFrame](const Picture &) { return llFrame; }, result);
    const size_t nPictureStretches = result.vStretches.size();
    // Audio frames are timed in their own stream's base.
    if (!vAudio.empty()) {
        const int nAudio = [&] {
            for (const Decoder &d : vDecoders)
                if (!d.bVideo)
                    return d.nStream;
            return -1;
        }();
        const AVRational base = pFormat->streams[nAudio]->time_base;
        const int64_t llAudioStart = av_rescale_q(llStart, pTimed->time_base, base);
        Stretches(
            vAudio, true, av_q2d(base), llAudioStart, [](const AudioFrame &a) { return a.llDuration; }, result);
    }
    for (size_t i = 0; i < nPictureStretches; ++i)
        result.dDamagedSeconds += result.vStretches[i].dEnd - result.vStretches[i].dStart;
    if (!vAll.empty())
        result.dDuration = double(vAll.back().llPts + llFrame - llStart) * dTick;
    return true;
}

} // namespace decode
} // namespace pellicor
