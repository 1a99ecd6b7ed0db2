import QtQuick
import Velari.Event

// The description as rich text: as tall as its content, its links handed to the screen. Text
// wider than the column is drawn smaller to fit it. A Text, not a TextEdit: Qt 6.4's TextEdit
// lays a picture out once it arrives but never draws it.
Item {
    id: column
    required property EventController controller
    height: Math.max(1, controller.contentHeight)

    Text {
        id: content
        objectName: "description"
        width: column.width / scale
        scale: column.controller.contentScale
        transformOrigin: Item.TopLeft
        textFormat: Text.RichText
        wrapMode: Text.Wrap
        text: column.controller.contentText
        onContentSizeChanged: column.controller.setContentSize(contentWidth, contentHeight)
        Component.onCompleted: column.controller.setContentSize(contentWidth, contentHeight)
        onLinkActivated: link => column.controller.openLink(link)

        HoverHandler {
            cursorShape: content.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
    }
}
