#pragma once
// Paired GDI calls as scope objects, so nothing leaks on any path, an
// exception's included. Windows only and header only, free of the rest of
// the library: the class library, the test driver and the floor program all
// pair their calls with these. None can be copied (a copy would free twice).
#include "system/Win32.h"

#include <commctrl.h>

// Owns a GDI object (brush, pen, font, bitmap, region) and deletes it.
template <class THandle>
class TGdiObject {
public:
    TGdiObject() = default;
    explicit TGdiObject(THandle handle) : FHandle(handle) {}
    ~TGdiObject() { Reset(); }
    TGdiObject(const TGdiObject&) = delete;
    TGdiObject& operator=(const TGdiObject&) = delete;

    THandle Get() const { return FHandle; }
    void Reset(THandle handle = nullptr)
    {
        // Fails only for an object still selected into a DC, which none of
        // ours is when it is replaced.
        if (FHandle) (void)DeleteObject(FHandle);
        FHandle = handle;
    }

private:
    THandle FHandle = nullptr;
};

// ImageList_Create ... ImageList_Destroy.
class TOwnedImageList {
public:
    TOwnedImageList() = default;
    explicit TOwnedImageList(HIMAGELIST list) : FList(list) {}
    ~TOwnedImageList() { Reset(); }
    TOwnedImageList(const TOwnedImageList&) = delete;
    TOwnedImageList& operator=(const TOwnedImageList&) = delete;

    HIMAGELIST Get() const { return FList; }
    // Hands the list over to the caller, who destroys it.
    HIMAGELIST Release()
    {
        HIMAGELIST list = FList;
        FList = nullptr;
        return list;
    }
    void Reset(HIMAGELIST list = nullptr)
    {
        if (FList) (void)ImageList_Destroy(FList);
        FList = list;
    }

private:
    HIMAGELIST FList = nullptr;
};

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
