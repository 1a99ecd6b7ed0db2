import QtQuick
import Velari.Shell
import Velari.Storage
import Velari.Discovery

// One carousel page: the card of a hot event. The whole card is one touch target.
Item {
    id: page
    required property EventSlideView card
    x: card.frame.x
    y: 0
    width: card.frame.width
    height: card.frame.height

    component Line: Text {
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: Theme.color("ColorGrey_111_key")
        font: Theme.font("FontSmallKey")
    }

    BorderImage {
        id: body
        x: 8; width: parent.width - 16
        height: page.card.cardHeight
        border { left: 6; right: 6; top: 6; bottom: 6 }
        source: "image://skin/ImageBGHotEventKey"

        Item {
            id: poster
            x: 4; y: 4
            width: parent.width - 8
            height: page.card.cardHeight / 2 + (page.card.tall ? 20 : 0)
            clip: true
            VELImageView {
                anchors.fill: parent
                placeholder: "image://skin/ImageHolderHugeKey"
                imageUrl: page.card.posterUrl
            }
            Image { anchors.fill: parent; source: "image://skin/ImageEventBigImageMaskKey" }
        }
        Image {
            x: 0; y: 12
            source: "image://skin/ImageExpiredTipKey"
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: page.card.badgeText
                color: "white"
                font: Theme.font("FontSmallKey")
            }
        }
        Image {
            anchors.right: parent.right
            anchors.rightMargin: 12
            y: poster.height - height / 2
            visible: page.card.stampImageKey !== ""
            source: visible ? "image://skin/" + page.card.stampImageKey : ""
        }
        Column {
            x: 12
            y: poster.y + poster.height + 8
            width: 280
            spacing: 6
            Line { width: parent.width; text: page.card.categoryText }
            Text {
                textFormat: Text.PlainText
                width: 270; height: 40
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
                text: page.card.titleText
                color: Theme.color("ColorGray_51_Key")
                font: Theme.font("FontNormalBoldKey")
            }
            Row {
                spacing: 4
                Image { width: 12; height: 12; source: "image://skin/ImageTimeIconKey" }
                Line { width: 250; text: page.card.timeText }
            }
            Row {
                spacing: 4
                Image { width: 12; height: 12; source: "image://skin/ImageAddressIconKey" }
                Line {
                    width: 250
                    height: page.card.tall ? 30 : 14
                    wrapMode: page.card.tall ? Text.Wrap : Text.NoWrap
                    maximumLineCount: page.card.tall ? 2 : 1
                    text: page.card.addressText
                }
            }
            Row {
                spacing: 16
                Line { text: page.card.wishersText }
                Line { text: page.card.participantsText }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 4
            color: "lightgrey"
            opacity: touch.pressed ? 0.5 : 0
        }
        // A tap, never the end of a swipe.
        TapHandler {
            id: touch
            onTapped: page.card.touched()
        }
    }
}
