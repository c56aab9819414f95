// The toolkit widgets behind a top-level window: the frame (menu bar, client
// area, scroll bars) and the client area that shows the backing image and
// turns input into window messages.
#pragma once
#include <QImage>
#include <QWidget>
#include "platform/types.h"

class FrameWidget : public QWidget {
public:
    explicit FrameWidget(HWND hWnd);
    void layoutChildren();
    bool programmaticResize = false;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    HWND hWnd_;
};

class ClientWidget : public QWidget {
public:
    explicit ClientWidget(HWND hWnd, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }
    bool event(QEvent* event) override;

private:
    HWND hWnd_;
    QImage present_;
};

// Key events from the toolkit, shared with dialogs.
void DeliverKeyEvent(HWND hWnd, QKeyEvent* event, bool release);
