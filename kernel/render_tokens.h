// The renders of the two raster kernels (kernel/bitmap.cpp with a cairo image
// surface, kernel/windows/dib_bitmap.cpp with a GDI device context): the token
// rkBeginRender hands out, the one render under way on each thread, and the
// checks of rkRenderSetup and rkEndRender. Each kernel makes and releases its
// own kind of surface; the tokens are counted with its storage blocks.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>

#include "host/host_records.h"
#include "host/results.h"

namespace kernel {

constexpr uint32_t RENDER_TAG = 0x31444E52;  // "RND1"

template <typename Surface>
struct RenderToken {
    uint32_t tag;
    BitmapHandle* bitmap;
    Surface surface;
};

template <typename Surface>
class Renders {
public:
    using Token = RenderToken<Surface>;

    // Counts the live tokens in `liveBlocks`, beside the kernel's storage.
    constexpr explicit Renders(std::atomic<int64_t>& liveBlocks) : liveBlocks_(liveBlocks) {}

    // The render under way on this thread, or null.
    Token* current() const { return underWay(); }

    // One render at a time per thread.
    bool mayBegin() const { return underWay() == nullptr; }

    // A token for the render of `bitmap` onto `surface`, made this thread's
    // render; null when no memory is left, the surface then still the caller's.
    Token* begin(BitmapHandle* bitmap, const Surface& surface)
    {
        auto* token = new (std::nothrow) Token{RENDER_TAG, bitmap, surface};
        if (token == nullptr)
            return nullptr;
        underWay() = token;
        ++liveBlocks_;
        return token;
    }

    // rkRenderSetup: succeeds when a render of this bitmap is under way on this thread.
    int32_t setup(const BitmapHandle* bitmap) const
    {
        const Token* render = underWay();
        return render != nullptr && render->bitmap == bitmap ? FLT_SUCCESS : 0;
    }

    // The render `token` names, or null for anything rkBeginRender did not hand out.
    static Token* of(void* token)
    {
        auto* render = static_cast<Token*>(token);
        return render != nullptr && render->tag == RENDER_TAG ? render : nullptr;
    }

    // Ends a render whose surface the kernel has released: no longer this
    // thread's, and the token, marked spent, is freed.
    void end(Token* render)
    {
        if (underWay() == render)
            underWay() = nullptr;
        render->tag = 0;
        delete render;
        --liveBlocks_;
    }

private:
    // This thread's render, one for each kind of surface.
    static Token*& underWay()
    {
        thread_local Token* render = nullptr;
        return render;
    }

    std::atomic<int64_t>& liveBlocks_;
};

}  // namespace kernel
