#pragma once
// Paired GDI calls as scope objects, so nothing leaks on any path, an
// exception's included. Windows only and header only, free of the rest of
// the library: the class library, the test driver and the floor program all
// pair their calls with these. None can be copied (a copy would free twice).
#include "framework/system/Win32.h"

#include <commctrl.h>

// Owns a handle and frees it with TFree at the end of the scope or when
// replaced.
template <class THandle, class TFree>
class TOwned {
public:
    TOwned() = default;
    explicit TOwned(THandle handle) : FHandle(handle) {}
    ~TOwned() { Reset(); }
    TOwned(const TOwned&) = delete;
    TOwned& operator=(const TOwned&) = delete;

    THandle Get() const { return FHandle; }
    void Reset(THandle handle = nullptr)
    {
        if (FHandle) TFree()(FHandle);
        FHandle = handle;
    }
    // Hands the handle over to the caller, who frees it.
    THandle Release()
    {
        THandle handle = FHandle;
        FHandle = nullptr;
        return handle;
    }

private:
    THandle FHandle = nullptr;
};

struct TDeleteObject {
    // Fails only for an object still selected into a DC, which none of ours
    // is when it is freed.
    void operator()(HGDIOBJ object) const { (void)DeleteObject(object); }
};

struct TDestroyImageList {
    void operator()(HIMAGELIST list) const { (void)ImageList_Destroy(list); }
};

// A GDI object (brush, pen, font, bitmap, region), deleted at the end.
template <class THandle>
using TGdiObject = TOwned<THandle, TDeleteObject>;

// ImageList_Create ... ImageList_Destroy.
using TOwnedImageList = TOwned<HIMAGELIST, TDestroyImageList>;

// GetDC ... ReleaseDC of a window, or of the screen for a null window.
class TWindowDC {
public:
    explicit TWindowDC(HWND window = nullptr) : FWindow(window), FDC(GetDC(window)) {}
    ~TWindowDC()
    {
        if (FDC) (void)ReleaseDC(FWindow, FDC);
    }
    TWindowDC(const TWindowDC&) = delete;
    TWindowDC& operator=(const TWindowDC&) = delete;

    HDC DC() const { return FDC; }

private:
    HWND FWindow;
    HDC FDC;
};

// BeginPaint ... EndPaint.
class TPaintScope {
public:
    explicit TPaintScope(HWND window) : FWindow(window) { FDC = BeginPaint(window, &FPaint); }
    ~TPaintScope() { (void)EndPaint(FWindow, &FPaint); }
    TPaintScope(const TPaintScope&) = delete;
    TPaintScope& operator=(const TPaintScope&) = delete;

    // Null when Windows had no device context to give.
    HDC DC() const { return FDC; }
    const RECT& Rect() const { return FPaint.rcPaint; }

private:
    HWND FWindow;
    PAINTSTRUCT FPaint = {};
    HDC FDC;
};

// CreateCompatibleDC ... DeleteDC.
class TMemoryDC {
public:
    explicit TMemoryDC(HDC like) : FDC(CreateCompatibleDC(like)) {}
    ~TMemoryDC()
    {
        if (FDC) (void)DeleteDC(FDC);
    }
    TMemoryDC(const TMemoryDC&) = delete;
    TMemoryDC& operator=(const TMemoryDC&) = delete;

    // Null when Windows had no device context to give.
    HDC DC() const { return FDC; }

private:
    HDC FDC;
};

// SelectObject ... SelectObject(old): the object is free again at the end of
// the scope, so it can be deleted.
class TSelection {
public:
    TSelection(HDC dc, HGDIOBJ object) : FDC(dc), FOld(SelectObject(dc, object)) {}
    ~TSelection()
    {
        if (FOld) (void)SelectObject(FDC, FOld);
    }
    TSelection(const TSelection&) = delete;
    TSelection& operator=(const TSelection&) = delete;

    bool Selected() const { return FOld != nullptr; }

private:
    HDC FDC;
    HGDIOBJ FOld;
};

// SaveDC ... RestoreDC: clipping and the like go back to how they were.
class TSavedDC {
public:
    explicit TSavedDC(HDC dc) : FDC(dc), FSaved(SaveDC(dc)) {}
    ~TSavedDC()
    {
        if (FSaved) (void)RestoreDC(FDC, FSaved);
    }
    TSavedDC(const TSavedDC&) = delete;
    TSavedDC& operator=(const TSavedDC&) = delete;

private:
    HDC FDC;
    int FSaved;
};
