import QtQuick
import QtQuick.Controls.Basic
import Velari.Shell
import Velari.Storage
import Velari.Event

// One event: the page (header, photo strip, description) and the bar fixed at the bottom.
Rectangle {
    id: view
    required property EventController controller
    readonly property VELScrollView scroll: controller.scrollView
    readonly property VELTableView strip: controller.photoGallery
    color: "white"

    // The bar sits at the bottom of whatever height the view gets.
    readonly property size size: Qt.size(width, height)
    onSizeChanged: if (controller) controller.viewResized(width, height)
    Component.onCompleted: controller.viewResized(width, height)

    component Title: Text {
        textFormat: Text.PlainText
        width: 90; height: 18
        color: Theme.color("ColorGray_51_Key")
        font: Theme.font("FontLargeBoldKey")
    }

    Flickable {
        id: page
        objectName: "page"
        anchors.fill: parent
        contentWidth: width
        contentHeight: view.controller.pageHeight
        boundsBehavior: Flickable.DragAndOvershootBounds
        onContentYChanged: view.scroll.scrolled(contentX, contentY)
        onContentHeightChanged: view.scroll.contentResized(width, contentHeight)
        onDraggingChanged: dragging ? view.scroll.beginDragging() : view.scroll.endDragging(flicking)
        ScrollIndicator.vertical: ScrollIndicator { }

        EventHeader { view: view.controller.eventHeaderView }

        Title { x: 20; y: 196 + 12; text: view.controller.texts[0] }
        Text {
            objectName: "photoCount"
            textFormat: Text.PlainText
            x: 95; y: 196 + 12; width: 60; height: 16
            visible: !view.controller.photoCountHidden
            text: view.controller.photoCountText
            color: Theme.color("ColorGrey_111_key")
            font: Theme.font("FontSmallKey")
        }

        Image {
            id: band
            y: 196 + 40
            width: 320; height: 64
            fillMode: Image.Tile
            source: "image://skin/ImageBGEventFontGalleryKey"
            Text {
                objectName: "noPhotoTip"
                textFormat: Text.PlainText
                x: 70; y: 23; width: 120; height: 18
                visible: !view.controller.noPhotoTipHidden
                text: view.controller.texts[1]
                color: Theme.color("ColorGrey_111_key")
                font: Theme.font("FontSmallKey")
            }
            ListView {
                objectName: "photoStrip"
                anchors.fill: parent
                orientation: ListView.Horizontal
                model: view.strip.dataSource
                clip: true
                boundsBehavior: Flickable.DragAndOvershootBounds
                onContentXChanged: view.strip.scrolled(contentX - originX, 0)
                onDraggingChanged: dragging ? view.strip.beginDragging() : view.strip.endDragging(flicking)
                onContentWidthChanged: view.strip.contentResized(contentWidth, height)
                Component.onCompleted: view.strip.resized(width, height)
                delegate: Item {
                    required property int index
                    required property string iconUrl
                    required property string placeholder
                    objectName: "stripItem" + index
                    width: 64; height: 64
                    VELImageView {
                        x: 4; y: 4; width: 56; height: 56
                        placeholder: parent.placeholder
                        imageUrl: parent.iconUrl
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: view.strip.selectRow(parent.index)
                    }
                }
            }
        }

        Title { x: 20; y: band.y + band.height + 12; text: view.controller.texts[2] }
        EventContentView {
            id: description
            x: 20; y: band.y + band.height + 40
            width: 280
            controller: view.controller
        }
    }

    // The wish and participate bar, or the WeChat bar while WeChat waits for a page.
    Rectangle {
        id: bar
        objectName: "buttonBar"
        width: parent.width; height: 46
        y: view.controller.buttonBarY
        // It slides only as the page scrolls; otherwise it is placed.
        Behavior on y {
            enabled: page.moving
            NumberAnimation { duration: 500; easing.type: Easing.InOutQuad }
        }
        color: Theme.color("ColorGray_51_Key")
        EventButtonBar {
            anchors.fill: parent
            visible: !view.controller.weixinShareVisible
            barView: view.controller.buttonBarView
        }
        BorderImage {
            objectName: "weixinShareButton"
            visible: view.controller.weixinShareVisible
            anchors.centerIn: parent
            width: 100
            border { left: 6; right: 6; top: 6; bottom: 6 }
            source: "image://skin/ImageBGEventButtonKey"
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: view.controller.texts[3]
                color: Theme.color("ColorWhiteKey")
                font: Theme.font("FontSmallBoldKey")
            }
            MouseArea { anchors.fill: parent; onClicked: view.controller.shareByWeixin() }
        }
    }
}
