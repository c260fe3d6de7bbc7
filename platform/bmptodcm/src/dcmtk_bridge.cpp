// DICOM rendering on DCMTK. DCMTK parses the file and hands out the compressed fragments of the
// first frame; JPEG and RLE frames are decoded here (8-bit DCT frames by libjpeg-turbo, the
// others by DCMTK's IJG decoders driven directly, RLE by our own decoder) and put back as the
// native frame; DCMTK then windows it. DCMTK's log goes into the failure's text.
#include "dcmtk_bridge.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "dcmtk/config/osconfig.h"  // first, as DCMTK requires
#include "dcmtk/dcmdata/dcdatset.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcdict.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcpixel.h"
#include "dcmtk/dcmdata/dcpixseq.h"
#include "dcmtk/dcmdata/dcpxitem.h"
#include "dcmtk/dcmdata/dcxfer.h"
#include "dcmtk/dcmimage/diregist.h"  // colour pictures
#include "dcmtk/dcmimgle/dcmimage.h"
#include "dcmtk/dcmjpeg/djcparam.h"
#include "dcmtk/dcmjpeg/djdijg12.h"
#include "dcmtk/dcmjpeg/djdijg16.h"
#include "dcmtk/dcmjpeg/djdijg8.h"
#include "dcmtk/oflog/appender.h"
#include "dcmtk/oflog/logger.h"
#include "dcmtk/oflog/oflog.h"
#include "dcmtk/oflog/spi/logevent.h"
#include "frame_codecs.h"

namespace kadrix::bmptodcm {

namespace {

using platform::Result;
using platform::Status;

// ---- DCMTK's log, per conversion ----

thread_local std::string* logSink = nullptr;

// Installed once on the "dcmtk" logger. It forwards each event's message into the calling thread's
// logSink, so DCMTK messages raised during a conversion end up in that conversion's failure text.
class LogCollector final : public dcmtk::log4cplus::Appender {
  public:
    ~LogCollector() override { destructorImpl(); }
    void close() override {}

  protected:
    void append(const dcmtk::log4cplus::spi::InternalLoggingEvent& event) override {
        std::string* sink = logSink;
        // Appending stops once the text has passed 2000 characters, so a flood of warnings cannot
        // make the failure text grow without bound; the last message may still run past the limit.
        if (!sink || sink->size() > 2000)
            return;  // outside a conversion, or enough said
        // Messages are joined with "; " so the collected text stays on one line.
        if (!sink->empty())
            sink->append("; ");
        sink->append(event.getMessage().c_str());
    }
};

// Every DCMTK logger hangs below "dcmtk"; it stops there instead of reaching the console.
void routeDcmtkLog() {
    // call_once makes the routing happen once per process, even when several threads start
    // conversions at the same time.
    static std::once_flag once;
    std::call_once(once, [] {
        (void)OFLog::getLogger("dcmtk.dcmdata");  // DCMTK's own set-up first
        dcmtk::log4cplus::Logger logger = dcmtk::log4cplus::Logger::getInstance("dcmtk");
        logger.removeAllAppenders();
        logger.addAppender(dcmtk::log4cplus::SharedAppenderPtr(new LogCollector));
        logger.setAdditivity(false);
        // Only warnings and worse are collected; info and debug messages never reach the sink.
        logger.setLogLevel(dcmtk::log4cplus::WARN_LOG_LEVEL);
    });
}

// A scoped sink: while an instance lives, the collector writes into its text on this thread, and
// the destructor detaches it so later messages are dropped. Copying is deleted because logSink
// points at this object's own member.
class LogCapture {
  public:
    LogCapture() { logSink = &text; }
    ~LogCapture() { logSink = nullptr; }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::string text;
};

// ---- the frame's description ----

struct Layout {
    Uint16 rows = 0;
    Uint16 columns = 0;
    Uint16 samples = 1;
    Uint16 bitsAllocated = 0;
    Uint16 bitsStored = 0;
    Uint16 pixelRepresentation = 0;
    Uint16 planar = 0;
    Sint32 frames = 1;
    OFString photometric;

    // readLayout only accepts whole bytes, so the division is exact: for example, 16 bits
    // allocated gives 2.
    size_t bytesPerSample() const { return bitsAllocated / 8u; }
    // The sum is computed in size_t, so a 512x512 RGB frame with 16 bits per sample gives
    // 512*512*3*2 = 1,572,864 without overflowing Uint16.
    size_t frameBytes() const { return size_t{rows} * columns * samples * bytesPerSample(); }
    // Only the three YBR forms listed count; any other value, such as RGB or MONOCHROME2, is
    // treated as not YBR.
    bool isYbr() const {
        return photometric == "YBR_FULL" || photometric == "YBR_FULL_422" ||
               photometric == "YBR_PARTIAL_422";
    }
};

// Six attributes are required, and the absence of any one fails at once. Pixel representation,
// planar configuration and frame count are read without checking the result.
Result<Layout> readLayout(DcmItem& dataset) {
    Layout l;
    if (dataset.findAndGetUint16(DCM_Rows, l.rows).bad() ||
        dataset.findAndGetUint16(DCM_Columns, l.columns).bad() ||
        dataset.findAndGetUint16(DCM_SamplesPerPixel, l.samples).bad() ||
        dataset.findAndGetUint16(DCM_BitsAllocated, l.bitsAllocated).bad() ||
        dataset.findAndGetUint16(DCM_BitsStored, l.bitsStored).bad() ||
        dataset.findAndGetOFString(DCM_PhotometricInterpretation, l.photometric).bad()) {
        return Status::failure("the DICOM picture's description is incomplete");
    }
    dataset.findAndGetUint16(DCM_PixelRepresentation, l.pixelRepresentation);
    // Planar configuration matters only for colour, so it is not read for single-sample pictures.
    if (l.samples > 1)
        dataset.findAndGetUint16(DCM_PlanarConfiguration, l.planar);
    dataset.findAndGetSint32(DCM_NumberOfFrames, l.frames);
    // Accepts 1 to 4 samples and 8, 16, 24 or 32 bits allocated; bits stored is not compared with
    // them here.
    if (l.samples < 1 || l.samples > 4 || l.bitsAllocated == 0 || l.bitsAllocated % 8 != 0 ||
        l.bitsAllocated > 32) {
        return Status::failure("the DICOM picture's sample layout is not supported");
    }
    return l;
}

// ---- the compressed first frame ----

bool isJpeg(E_TransferSyntax xfer) {
    switch (xfer) {
        case EXS_JPEGProcess1:
        case EXS_JPEGProcess2_4:
        case EXS_JPEGProcess6_8:
        case EXS_JPEGProcess10_12:
        case EXS_JPEGProcess14:
        case EXS_JPEGProcess14SV1:
            return true;
        default:
            return false;
    }
}

// Item 0 of a pixel sequence is the offset table, so frame data starts at index 1. A missing item
// or missing data returns an empty span, which callers see as zero bytes.
std::span<const uint8_t> fragment(DcmPixelSequence& sequence, unsigned long index) {
    DcmPixelItem* item = nullptr;
    Uint8* data = nullptr;
    if (sequence.getItem(item, index).bad() || !item || item->getUint8Array(data).bad() || !data)
        return {};
    return {data, item->getLength()};
}

// A fragment of odd length carries one zero pad byte after FF D9, so a fragment ending in ... FF
// D9 00 still counts as ending the image.
bool endsWithEndOfImage(std::span<const uint8_t> f) {
    size_t end = f.size();
    if (end > 0 && f[end - 1] == 0)
        --end;  // a pad byte
    return end >= 2 && f[end - 2] == 0xFF && f[end - 1] == 0xD9;
}

// The first frame's JPEG stream: every fragment when the file holds one frame, else fragments
// up to the one that ends the image. One fragment is used where it lies.
std::span<const uint8_t> firstJpegFrame(DcmPixelSequence& sequence, const Layout& layout,
                                        std::vector<uint8_t>& joined) {
    // With only the offset table there is no fragment; with exactly one fragment, that fragment is
    // the whole frame.
    const unsigned long items = sequence.card();
    if (items < 2)
        return {};
    const std::span<const uint8_t> first = fragment(sequence, 1);
    // In a multi-frame file, a first fragment that already ends in FF D9 holds the whole first
    // frame and is returned without copying.
    if (items == 2 || (layout.frames > 1 && endsWithEndOfImage(first)))
        return first;
    // Fragments are appended until one ends the image. In a single-frame file every fragment is
    // appended, because the frame cannot stop early.
    for (unsigned long i = 1; i < items; ++i) {
        const std::span<const uint8_t> f = fragment(sequence, i);
        joined.insert(joined.end(), f.begin(), f.end());
        if (layout.frames > 1 && endsWithEndOfImage(f))
            break;
    }
    // The span points into joined, so the caller's vector must outlive every use of the stream.
    return joined;
}

// DCMTK's IJG decoder, with the warnings it emits about corrupt data remembered.
template <typename Decoder>
class WatchedDecoder final : public Decoder {
  public:
    using Decoder::Decoder;
    // Negative levels are the decoder's corrupt-data warnings. Any one of them marks the decode
    // damaged, and the base handling still runs. The flag is mutable because emitMessage is const.
    void emitMessage(int level) const override {
        if (level < 0)
            damaged_ = true;
        Decoder::emitMessage(level);
    }
    bool damaged() const { return damaged_; }

  private:
    mutable bool damaged_ = false;
};

// Decoder is one of DCMTK's 8-, 12- or 16-bit IJG classes. It decodes the stream into out, and
// model receives the colour model the decoder reports, written only on success.
template <typename Decoder>
Status decodeWithIjg(std::span<const uint8_t> stream, const Layout& layout, uint8_t* out,
                     size_t outSize, EP_Interpretation& model) {
    const DJCodecParameter parameters(ECC_lossyYCbCr, EDC_photometricInterpretation, EUC_default,
                                      EPC_default);
    // isYbr tells the decoder whether the stored samples are YBR.
    WatchedDecoder<Decoder> decoder(parameters, layout.isYbr());
    OFCondition result = decoder.init();
    if (result.good()) {
        // decode takes a non-const pointer, hence the const_cast. The last argument says whether
        // the samples are signed.
        result =
            decoder.decode(const_cast<Uint8*>(stream.data()), static_cast<Uint32>(stream.size()),
                           out, static_cast<Uint32>(outSize), layout.pixelRepresentation != 0);
    }
    // Suspension is tested before the general failure, so a truncated stream gets its own message.
    if (result == EJ_Suspension)
        return Status::failure("the JPEG frame ends before its last row");
    if (result.bad())
        return Status::failure(std::string("the JPEG frame cannot be decoded: ") + result.text());
    // A decode that returns success still fails when a warning was seen, so a corrupt frame is
    // never shown half decoded.
    if (decoder.damaged())
        return Status::failure("the JPEG frame is damaged");
    model = decoder.getDecompressedColorModel();
    return {};
}

// What the rest of the file needs to know after decoding: the colour model of the frame now.
struct Decoded {
    // Empty when the decoded samples keep the colour model the file states; otherwise it holds the
    // value written into PhotometricInterpretation.
    std::optional<OFString> photometric;
    // Set for every JPEG decode. It stays false for RLE, whose segments are written in the file's
    // own planar layout.
    bool interleaved = false;  // colour samples are now pixel by pixel
};

struct JpegFrame {
    std::span<const uint8_t> stream;
    JpegFrameHeader header;
    bool convert = false;  // YCbCr to RGB
};

// The frame's size and component count must equal Rows, Columns and SamplesPerPixel, because the
// decoders write into a buffer sized from the layout.
Result<JpegFrame> readJpegFrame(std::span<const uint8_t> stream, const Layout& layout) {
    Result<JpegFrameHeader> read = readJpegFrameHeader(stream);
    if (!read)
        return read.status();
    const JpegFrameHeader& h = *read;
    if (h.width != layout.columns || h.height != layout.rows || h.components != layout.samples)
        return Status::failure("the JPEG frame's size differs from the picture's");
    // Precision above 8 needs two bytes per sample. For example, a 12-bit JPEG with 8 bits
    // allocated fails, while an 8-bit JPEG with 16 bits allocated passes and is widened after
    // decoding.
    const size_t sampleBytes = h.precision > 8 ? 2 : 1;
    if (h.precision < 2 || h.precision > 16 || sampleBytes > layout.bytesPerSample() ||
        layout.bytesPerSample() > 2) {
        return Status::failure("the JPEG frame's precision does not fit the picture's samples");
    }
    // Stations often label YCbCr frames RGB; their JFIF marker tells the truth.
    const bool convert =
        h.components == 3 && (layout.isYbr() || (layout.photometric == "RGB" && h.jfif));
    return JpegFrame{stream, h, convert};
}

// Sequential and progressive DCT at 8 bits, the only frames decodeJpeg8 accepts; lossless and
// 12-bit frames take DCMTK's IJG decoders.
bool isEightBitDct(const JpegFrameHeader& h) {
    return h.precision == 8 && (h.process == JpegFrameHeader::Process::Sequential ||
                                h.process == JpegFrameHeader::Process::Progressive);
}

// 8-bit RGB shown as stored needs no windowing: libjpeg-turbo writes the BMP's rows directly.
bool goesStraightToBmp(const JpegFrame& f, const Layout& layout) {
    // Unsigned 8-bit samples with three components, labelled RGB or converted from YCbCr: the
    // BMP's bytes then equal the displayed values. Monochrome, signed or wider pictures go through
    // DCMTK.
    return isEightBitDct(f.header) && f.header.components == 3 &&
           (f.convert || layout.photometric == "RGB") && layout.bitsAllocated == 8 &&
           layout.bitsStored == 8 && layout.pixelRepresentation == 0;
}

// Rows are written from row(0) with the negative step, so libjpeg's top-down rows land in the
// BMP's bottom-up storage, already in BGR order.
Result<BmpFile> decodeJpegToBmp(const JpegFrame& f, const Layout& layout) {
    Result<BmpFile> made = BmpFile::create(layout.columns, layout.rows);
    if (!made)
        return made;
    Status done =
        decodeJpeg8(f.stream, f.header, f.convert ? JpegColour::YcbcrToBgr : JpegColour::RgbToBgr,
                    {made->row(0), made->rowStep()});
    if (!done)
        return done;
    return made;
}

// Fills out, a native frame of layout.frameBytes() bytes, with samples interleaved pixel by pixel.
Result<Decoded> decodeJpegFrame(const JpegFrame& f, const Layout& layout, uint8_t* out) {
    const JpegFrameHeader& h = f.header;
    const size_t sampleBytes = h.precision > 8 ? 2 : 1;
    // An 8-bit frame of 16-bit samples is decoded first and widened after.
    std::vector<uint8_t> narrow;
    uint8_t* target = out;
    // For example, an 8-bit JPEG of a 256x256 monochrome picture with 16 bits allocated decodes
    // into 65536 bytes here; these are then widened into 65536 words of out.
    if (sampleBytes < layout.bytesPerSample()) {
        narrow.resize(size_t{layout.rows} * layout.columns * layout.samples);
        target = narrow.data();
    }
    // The byte count the decoder may write: rows*columns*samples times one or two bytes, matching
    // the target chosen above.
    const size_t targetSize = size_t{layout.rows} * layout.columns * layout.samples * sampleBytes;

    Decoded decoded;
    decoded.interleaved = true;
    const bool dct = h.process == JpegFrameHeader::Process::Sequential ||
                     h.process == JpegFrameHeader::Process::Progressive;
    if (isEightBitDct(h)) {
        if (f.convert && layout.pixelRepresentation != 0)
            return Status::failure("signed colour samples cannot be converted from YCbCr");
        // One packed row of interleaved bytes: for example, 512 columns of 3 samples give a step
        // of 1536.
        const ptrdiff_t step = static_cast<ptrdiff_t>(layout.columns) * layout.samples;
        Status done = decodeJpeg8(
            f.stream, h, f.convert ? JpegColour::YcbcrToRgb : JpegColour::AsStored, {target, step});
        if (!done)
            return done;
        if (f.convert)
            decoded.photometric = "RGB";
    } else if (dct || h.process == JpegFrameHeader::Process::Lossless) {
        // DCMTK's choice of decoder: by the frame's precision.
        EP_Interpretation model = EPI_Unknown;
        Status done;
        // Lossless frames above 12 bits use the 16-bit decoder. Other frames above 8 bits use the
        // 12-bit one, and frames of 8 bits or fewer use the 8-bit one.
        if (h.precision > 12 && !dct)
            done = decodeWithIjg<DJDecompressIJG16Bit>(f.stream, layout, target, targetSize, model);
        else if (h.precision > 8)
            done = decodeWithIjg<DJDecompressIJG12Bit>(f.stream, layout, target, targetSize, model);
        else
            done = decodeWithIjg<DJDecompressIJG8Bit>(f.stream, layout, target, targetSize, model);
        if (!done)
            return done;
        // Only these three models are mapped to a name; any other leaves the file's photometric
        // value in place.
        if (model == EPI_RGB)
            decoded.photometric = "RGB";
        else if (model == EPI_Monochrome2)
            decoded.photometric = "MONOCHROME2";
        else if (model == EPI_YBR_Full)
            decoded.photometric = "YBR_FULL";
    } else {
        return Status::failure("the JPEG process of the frame is not supported");
    }
    // If no name was set and the file claims subsampled YBR, the decoded full-resolution samples
    // are relabelled YBR_FULL.
    if (!decoded.photometric &&
        (layout.photometric == "YBR_FULL_422" || layout.photometric == "YBR_PARTIAL_422")) {
        decoded.photometric = "YBR_FULL";  // decoding undoes the subsampling
    }
    // Widening copies each 8-bit value into a 16-bit word of out with the same value, for example
    // 200 to 200.
    if (!narrow.empty()) {
        auto* words = reinterpret_cast<Uint16*>(out);
        for (size_t i = 0; i < narrow.size(); ++i) words[i] = narrow[i];
    }
    return decoded;
}

// A native pixel data element for one frame, its samples to be filled.
Result<std::unique_ptr<DcmPixelData>> nativeFrameElement(const Layout& layout, Uint8*& out) {
    // Pixel data lengths must be even, so an odd frame gets one extra byte: a 3x3 monochrome 8-bit
    // frame of 9 bytes gets 10.
    const size_t frameBytes = layout.frameBytes();
    const size_t elementBytes = frameBytes + (frameBytes & 1);
    if (elementBytes > 0xFFFFFFF0u)
        return Status::failure("the DICOM picture is too large");
    auto native = std::make_unique<DcmPixelData>(DCM_PixelData);
    OFCondition created;
    // 8-bit samples go into an OB element. Wider samples go into OW, whose array is counted in
    // 16-bit words, so elementBytes is halved and out is pointed at those words as bytes.
    if (layout.bitsAllocated == 8) {
        native->setVR(EVR_OB);
        created = native->createUint8Array(static_cast<Uint32>(elementBytes), out);
    } else {
        native->setVR(EVR_OW);
        Uint16* words = nullptr;
        created = native->createUint16Array(static_cast<Uint32>(elementBytes / 2), words);
        out = reinterpret_cast<Uint8*>(words);
    }
    // On success, out points into the element's own storage, which the unique_ptr owns until the
    // element is inserted into the dataset.
    if (created.bad() || !out)
        return Status::failure("not enough memory for the DICOM picture");
    return native;
}

// The first frame of an encapsulated file decoded into a native pixel data element that
// replaces the compressed one; or, for colour shown as stored, the finished BMP.
Result<std::optional<BmpFile>> decodeFirstFrame(DcmDataset& dataset, E_TransferSyntax xfer) {
    // A BmpFile is returned only on the straight-to-BMP path. An empty optional means the dataset
    // now holds a native first frame for DCMTK to render.
    Result<Layout> read = readLayout(dataset);
    if (!read)
        return read.status();
    const Layout& layout = *read;
    const bool jpeg = isJpeg(xfer);
    if (!jpeg && xfer != EXS_RLELossless) {
        return Status::failure(std::string("the transfer syntax ") + DcmXfer(xfer).getXferName() +
                               " is not supported");
    }
    DcmElement* element = nullptr;
    if (dataset.findAndGetElement(DCM_PixelData, element).bad() || !element ||
        element->ident() != EVR_PixelData) {
        return Status::failure("the DICOM file holds no picture");
    }
    auto* pixelData = static_cast<DcmPixelData*>(element);
    E_TransferSyntax stored = EXS_Unknown;
    const DcmRepresentationParameter* parameter = nullptr;
    // The original representation key names the compressed form as it was loaded; its pixel
    // sequence holds the fragments.
    pixelData->getOriginalRepresentationKey(stored, parameter);
    DcmPixelSequence* sequence = nullptr;
    if (pixelData->getEncapsulatedRepresentation(stored, parameter, sequence).bad() || !sequence)
        return Status::failure("the DICOM picture holds no compressed frames");

    std::vector<uint8_t> joined;
    std::optional<JpegFrame> frame;
    std::span<const uint8_t> rle;
    // With no fragment item, rle stays empty and checkRleFrame rejects it.
    if (!jpeg) {
        // One fragment per frame; the first follows the offset table. Its header is checked
        // before the frame's buffer is made: a small damaged file must not cost a huge one.
        if (sequence->card() >= 2)
            rle = fragment(*sequence, 1);
        Status checked = checkRleFrame(rle, layout.rows, layout.columns, layout.samples,
                                       static_cast<int>(layout.bytesPerSample()));
        if (!checked)
            return checked;
    } else {
        // joined lives outside this branch because stream and the JpegFrame may point into it
        // until the decode is over.
        const std::span<const uint8_t> stream = firstJpegFrame(*sequence, layout, joined);
        if (stream.empty())
            return Status::failure("the DICOM picture's JPEG frame is empty");
        Result<JpegFrame> readFrame = readJpegFrame(stream, layout);
        if (!readFrame)
            return readFrame.status();
        if (goesStraightToBmp(*readFrame, layout)) {
            Result<BmpFile> bmp = decodeJpegToBmp(*readFrame, layout);
            if (!bmp)
                return bmp.status();
            return std::optional<BmpFile>(std::move(*bmp));
        }
        frame = *readFrame;
    }

    Uint8* out = nullptr;
    Result<std::unique_ptr<DcmPixelData>> native = nativeFrameElement(layout, out);
    if (!native)
        return native.status();
    Decoded decoded;
    if (frame) {
        Result<Decoded> done = decodeJpegFrame(*frame, layout, out);
        if (!done)
            return done.status();
        decoded = *done;
    } else {
        Status done =
            decodeRleFrame(rle, layout.rows, layout.columns, layout.samples,
                           static_cast<int>(layout.bytesPerSample()), layout.planar == 1, out);
        if (!done)
            return done;
    }

    // The dataset is rewritten to describe the decoded frame: a new photometric value, interleaved
    // planes and one frame, so DCMTK reads it as native data.
    if (decoded.photometric &&
        dataset.putAndInsertString(DCM_PhotometricInterpretation, decoded.photometric->c_str())
            .bad()) {
        return Status::failure("the DICOM picture cannot be updated");
    }
    if (decoded.interleaved && layout.samples > 1)
        dataset.putAndInsertUint16(DCM_PlanarConfiguration, 0);
    // NumberOfFrames is rewritten only when present, because the new element holds one frame.
    if (dataset.tagExists(DCM_NumberOfFrames))
        dataset.putAndInsertString(DCM_NumberOfFrames, "1");
    // Inserting hands ownership to the dataset. On failure the element is deleted here, since the
    // unique_ptr no longer holds it.
    DcmPixelData* replacement = native->release();
    if (dataset.insert(replacement, OFTrue /* replaces the compressed element */).bad()) {
        delete replacement;
        return Status::failure("the DICOM picture cannot be updated");
    }
    return std::optional<BmpFile>();
}

// ---- the display window ----

// Enhanced multi-frame files keep the window and the rescale of each frame in functional groups,
// which DCMTK's rendering does not read; the first frame's values are copied to the top level,
// where classic files keep them. Attributes already at the top level stay as they are.
void liftFirstFrameGroups(DcmItem& dataset) {
    // Each entry names a functional group macro and the two attributes it carries. The first
    // attribute alone decides whether the pair is already present at the top level.
    struct Macro {
        DcmTagKey sequence;
        DcmTagKey first, second;
    };
    static const Macro macros[] = {
        {DCM_FrameVOILUTSequence, DCM_WindowCenter, DCM_WindowWidth},
        {DCM_PixelValueTransformationSequence, DCM_RescaleSlope, DCM_RescaleIntercept},
    };
    for (const Macro& macro : macros) {
        if (dataset.tagExists(macro.first))
            continue;
        // Per-frame groups are searched before shared ones; item 0 of the per-frame sequence is
        // the first frame. The break stops the search at the first group that supplies the pair.
        for (const DcmTagKey& groups :
             {DCM_PerFrameFunctionalGroupsSequence, DCM_SharedFunctionalGroupsSequence}) {
            DcmItem* group = nullptr;
            DcmItem* item = nullptr;
            if (dataset.findAndGetSequenceItem(groups, group, 0).bad() || !group ||
                group->findAndGetSequenceItem(macro.sequence, item, 0).bad() || !item ||
                !item->tagExists(macro.first)) {
                continue;
            }
            for (const DcmTagKey& tag : {macro.first, macro.second}) {
                DcmElement* element = nullptr;
                // Clones are inserted with replacement, so a top-level copy of the second
                // attribute is overwritten.
                if (item->findAndGetElement(tag, element).good() && element)
                    dataset.insert(static_cast<DcmElement*>(element->clone()), OFTrue);
            }
            break;
        }
    }
}

// Descriptors may be US or SS. The unsigned read is tried first, then the signed value is taken as
// unsigned, so -1 becomes 65535. ok turns false only when both reads fail, and stays false after
// that.
Uint16 descriptorValue(DcmElement& descriptor, unsigned long index, bool& ok) {
    Uint16 value = 0;
    if (descriptor.getUint16(value, index).good())
        return value;
    Sint16 signedValue = 0;
    ok = ok && descriptor.getSint16(signedValue, index).good();
    return static_cast<Uint16>(signedValue);
}

// A VOI LUT whose data holds fewer entries than its descriptor announces is unusable: DCMTK would
// spread the few entries over the whole range and show a near-uniform picture.
bool firstVoiLutIsComplete(DcmItem& dataset) {
    DcmItem* lut = nullptr;
    DcmElement* descriptor = nullptr;
    DcmElement* data = nullptr;
    if (dataset.findAndGetSequenceItem(DCM_VOILUTSequence, lut, 0).bad() || !lut ||
        lut->findAndGetElement(DCM_LUTDescriptor, descriptor).bad() ||
        lut->findAndGetElement(DCM_LUTData, data).bad()) {
        return false;
    }
    bool ok = true;
    const Uint16 count = descriptorValue(*descriptor, 0, ok);
    const Uint16 bits = descriptorValue(*descriptor, 2, ok);
    // A first descriptor value of 0 means 65536 entries. For example, 4096 entries of 12 bits need
    // at least 8192 bytes of data.
    const size_t entries = count == 0 ? 65536 : count;
    const size_t needed = bits <= 8 ? entries : 2 * entries;  // 8-bit entries may be packed
    return ok && data->getLength() >= needed;
}

// Tries the first stored window, then the first VOI LUT whose data is complete, then a min-max
// window over the pixels. Each step is taken only if DCMTK accepts it.
Status chooseWindow(DicomImage& image, DcmItem& dataset) {
    if (image.getWindowCount() > 0 && image.setWindow(0))
        return {};
    if (image.getVoiLutCount() > 0 && firstVoiLutIsComplete(dataset) && image.setVoiLut(0))
        return {};
    if (image.setMinMaxWindow(0))
        return {};
    return Status::failure("no display window can be set");
}

// Loads the file and checks that it holds a picture of acceptable size. Compressed frames are made
// native; DCMTK then windows the picture, and its 8-bit output is copied into BMP rows.
Result<BmpFile> render(const std::string& dicomPath) {
    if (!dcmDataDict.isDictionaryLoaded())
        return Status::failure("no DICOM data dictionary");

    DcmFileFormat file;
    const OFCondition loaded = file.loadFile(dicomPath.c_str());
    if (loaded.bad())
        return Status::failure("not a readable DICOM file: " + std::string(loaded.text()));
    DcmDataset* dataset = file.getDataset();
    Uint16 rows = 0, columns = 0;
    if (dataset->findAndGetUint16(DCM_Rows, rows).bad() ||
        dataset->findAndGetUint16(DCM_Columns, columns).bad() || rows == 0 || columns == 0 ||
        !dataset->tagExists(DCM_PixelData)) {
        return Status::failure("the DICOM file holds no picture");
    }
    // The limit is 2^28 pixels, for example 16384x16384 exactly. Larger pictures fail before any
    // buffer is made.
    if (int64_t{rows} * columns > int64_t{1} << 28)
        return Status::failure("the DICOM picture is too large");

    E_TransferSyntax xfer = dataset->getOriginalXfer();
    if (DcmXfer(xfer).isEncapsulated()) {
        Result<std::optional<BmpFile>> decoded = decodeFirstFrame(*dataset, xfer);
        if (!decoded)
            return decoded.status();
        if (*decoded)
            return std::move(**decoded);
        // decodeFirstFrame replaced the pixel data with a native element, so DCMTK is told to read
        // it as explicit little endian.
        xfer = EXS_LittleEndianExplicit;  // the frame is native now
    }

    liftFirstFrameGroups(*dataset);
    // Partial access with first frame 0 and a count of 1 makes DCMTK load only the first frame.
    DicomImage image(&file, xfer, CIF_UsePartialAccessToPixelData, 0, 1);
    if (image.getStatus() != EIS_Normal) {
        return Status::failure("the DICOM picture cannot be read: " +
                               std::string(DicomImage::getString(image.getStatus())));
    }
    const bool monochrome = image.isMonochrome();
    if (monochrome) {
        if (Status window = chooseWindow(image, *dataset); !window)
            return window;
    }
    // 8 bits per sample for frame 0; the planar argument 0 asks for colour samples interleaved as
    // R, G, B.
    const auto* pixels = static_cast<const uint8_t*>(image.getOutputData(8, 0, 0));
    if (!pixels)
        return Status::failure("the DICOM picture cannot be rendered");
    Result<BmpFile> made =
        BmpFile::create(static_cast<int>(image.getWidth()), static_cast<int>(image.getHeight()));
    if (!made)
        return made;
    BmpFile& bmp = *made;
    // DCMTK's output is top-down. A monochrome byte fills all three channels; a colour pixel has
    // its R, G, B reordered into the BMP's B, G, R.
    for (int y = 0; y < bmp.height(); ++y) {
        uint8_t* row = bmp.row(y);
        for (int x = 0; x < bmp.width(); ++x, row += 3) {
            if (monochrome) {
                row[0] = row[1] = row[2] = *pixels++;
            } else {
                row[2] = pixels[0];
                row[1] = pixels[1];
                row[0] = pixels[2];
                pixels += 3;
            }
        }
    }
    return made;
}

}  // namespace

// log is in scope for the whole render, so every DCMTK message raised meanwhile lands in log.text.
// The text is attached only to a failure; a success discards it.
Result<BmpFile> renderFirstFrame(const std::string& dicomPath) {
    routeDcmtkLog();
    LogCapture log;
    Result<BmpFile> rendered = render(dicomPath);
    if (!rendered && !log.text.empty())
        return Status::failure(rendered.message() + " (DCMTK: " + log.text + ")");
    return rendered;
}

}  // namespace kadrix::bmptodcm
