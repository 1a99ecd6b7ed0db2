import QtQuick
import Velari.Shell
import Velari.Storage

// Photos side by side on black, one at a time; the caption of the one shown at the bottom.
Rectangle {
    id: view
    required property VELPhotoBrowser controller
    color: "black"

    ListView {
        id: photos
        objectName: "photos"
        anchors.fill: parent
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 0
        boundsBehavior: Flickable.StopAtBounds
        model: view.controller.photos
        currentIndex: view.controller.currentIndex
        onCurrentIndexChanged: view.controller.currentIndex = currentIndex
        delegate: VELImageView {
            required property string url
            required property var picture
            width: photos.width
            height: photos.height
            fillMode: VELImageView.PreserveAspectFit
            placeholder: "image://skin/ImageHolderKey"
            imageUrl: url
            image: picture
        }
    }

    Rectangle {
        objectName: "caption"
        anchors.bottom: parent.bottom
        width: parent.width
        height: caption.implicitHeight + 16
        visible: caption.text !== ""
        color: Qt.rgba(0, 0, 0, 0.6)
        Text {
            id: caption
            textFormat: Text.PlainText
            x: 10; y: 8
            width: parent.width - 20
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
            text: view.controller.caption
            color: "white"
            font: Theme.font("FontNormalKey")
        }
    }
}
