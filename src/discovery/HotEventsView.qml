import QtQuick
import Velari.Shell
import Velari.Discovery

// The hot events: the carousel of cards, one page at a time, and its page dots.
Rectangle {
    id: view
    required property HotEventsController controller
    readonly property VELScrollView scroll: controller.scrollView
    color: Theme.color("ColorGray_243_Key")

    Flickable {
        id: carousel
        visible: view.controller.carouselVisible
        y: view.scroll.frame.y
        width: view.scroll.frame.width
        height: view.scroll.frame.height
        contentWidth: view.scroll.contentSize.width
        contentHeight: view.scroll.frame.height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        property real startX: 0

        // Pages: one flick moves at most one page.
        function settle() {
            const width = view.scroll.frame.width
            let page = Math.round(startX / width)
            if (contentX > startX + width / 5)
                page += 1
            else if (contentX < startX - width / 5)
                page -= 1
            const last = Math.max(0, contentWidth / width - 1)
            snap.to = Math.max(0, Math.min(last, page)) * width
            snap.restart()
        }
        onMovementStarted: { snap.stop(); startX = contentX }
        onDraggingChanged: {
            if (dragging) {
                view.scroll.beginDragging()
            } else {
                cancelFlick()
                view.scroll.endDragging(false)
                settle()
            }
        }
        onContentXChanged: view.scroll.scrolled(contentX, 0)
        Component.onCompleted: contentX = view.scroll.contentOffset.x
        NumberAnimation on contentX { id: snap; running: false; duration: 250; easing.type: Easing.OutCubic }
        Connections {
            target: view.scroll
            function onContentOffsetRequested(x, y) {
                snap.stop()
                carousel.contentX = x
            }
        }

        Repeater {
            model: view.scroll.subviews
            EventSlideCard {
                required property EventSlideView modelData
                card: modelData
            }
        }
    }

    Row {
        visible: carousel.visible
        anchors.horizontalCenter: parent.horizontalCenter
        y: view.scroll.frame.y + view.scroll.frame.height - height / 2
        spacing: 5
        Repeater {
            model: view.controller.pageControl.numberOfPages
            Rectangle {
                objectName: "pageDot"
                required property int index
                readonly property VELPageControl dots: view.controller.pageControl
                width: 6; height: 6; radius: 3
                color: Theme.color(index === dots.currentPage ? dots.currentPageIndicatorColorKey
                                                              : dots.pageIndicatorColorKey)
            }
        }
    }
}
