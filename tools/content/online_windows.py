#!/usr/bin/env python3
"""Writes the menu's leaderboard and achievements windows (content/templates/windows/) and the
row templates they repeat (content/templates/menu/): the rows and columns are near-copies, and
every label's words in the game's 19 languages live in the table below, in one place.

    python3 tools/content/online_windows.py          rewrite the four templates
    python3 tools/content/online_windows.py --check  exit 1 when a checked-in one differs
"""
import argparse
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools" / "content"))
import generated  # noqa: E402
TEMPLATES = generated.TEMPLATES
LANGS = ["UA", "RU", "ENG", "ESP", "POR", "ARA", "GER", "JPN", "CHN", "FR", "NOR", "TUR", "IND",
         "PL", "ITA", "CHE", "SLO", "SLK", "KOR"]

# Each label's words, in the order of LANGS.
WORDS = {
    "leaderboard": ["РЕЙТИНГ", "РЕЙТИНГ", "LEADERBOARD", "CLASIFICACIÓN", "CLASSIFICAÇÃO",
                    "لوحة الصدارة", "BESTENLISTE", "ランキング", "排行榜", "CLASSEMENT", "TOPPLISTE",
                    "SKOR TABLOSU", "PAPAN SKOR", "RANKING", "CLASSIFICA", "ŽEBŘÍČEK", "LESTVICA",
                    "REBRÍČEK", "순위표"],
    "achievements": ["ДОСЯГНЕННЯ", "ДОСТИЖЕНИЯ", "ACHIEVEMENTS", "LOGROS", "CONQUISTAS",
                     "الإنجازات", "ERFOLGE", "実績", "成就", "SUCCÈS", "PRESTASJONER", "BAŞARIMLAR",
                     "PENCAPAIAN", "OSIĄGNIĘCIA", "OBIETTIVI", "ÚSPĚCHY", "DOSEŽKI", "ÚSPECHY",
                     "업적"],
    "top": ["ТОП-10", "ТОП-10", "TOP 10", "LOS 10 MEJORES", "OS 10 MELHORES", "أفضل 10",
            "DIE BESTEN 10", "トップ10", "前十名", "LES 10 MEILLEURS", "TOPP 10", "İLK 10",
            "10 TERATAS", "NAJLEPSZA 10", "I MIGLIORI 10", "NEJLEPŠÍCH 10", "NAJBOLJŠIH 10",
            "NAJLEPŠÍCH 10", "상위 10"],
    "around": ["ПОРУЧ З ТОБОЮ", "РЯДОМ С ТОБОЙ", "AROUND YOU", "CERCA DE TI", "PERTO DE VOCÊ",
               "من حولك", "IN DEINER NÄHE", "あなたの周辺", "你的附近", "AUTOUR DE TOI",
               "RUNDT DEG", "ÇEVRENDEKİLER", "DI SEKITARMU", "WOKÓŁ CIEBIE", "VICINO A TE",
               "KOLEM TEBE", "OKOLI TEBE", "OKOLO TEBA", "내 주변"],
    "best": ["ТВІЙ РЕКОРД", "ТВОЙ РЕКОРД", "YOUR BEST", "TU MEJOR MARCA", "SEU RECORDE",
             "أفضل نتيجة لك", "DEIN BESTWERT", "自己ベスト", "你的最佳", "TON RECORD", "DIN REKORD",
             "EN İYİN", "TERBAIKMU", "TWÓJ REKORD", "IL TUO RECORD", "TVŮJ REKORD", "TVOJ REKORD",
             "TVOJ REKORD", "내 최고 기록"],
    "offline": ["офлайн", "офлайн", "offline", "sin conexión", "sem conexão", "غير متصل",
                "nicht verbunden", "オフライン", "离线", "hors ligne", "frakoblet", "çevrimdışı",
                "luring", "bez połączenia", "non in linea", "bez připojení", "brez povezave",
                "bez pripojenia", "오프라인"],
    "empty": ["Ще немає результатів", "Пока нет результатов", "No scores yet", "Aún no hay marcas",
              "Ainda não há pontuações", "لا توجد نتائج بعد", "Noch keine Ergebnisse",
              "まだ記録がありません", "暂无成绩", "Pas encore de scores", "Ingen resultater ennå",
              "Henüz skor yok", "Belum ada skor", "Brak wyników", "Ancora nessun punteggio",
              "Zatím žádné výsledky", "Še ni rezultatov", "Zatiaľ žiadne výsledky",
              "아직 기록이 없습니다"],
    "unranked": ["Тебе ще немає в рейтингу", "Тебя ещё нет в рейтинге",
                 "You are not on the board yet", "Aún no estás en la clasificación",
                 "Você ainda não está na classificação", "لست في اللوحة بعد",
                 "Du bist noch nicht in der Liste", "まだランキングに載っていません", "你还未上榜",
                 "Tu n'es pas encore classé", "Du er ikke på listen ennå", "Henüz tabloda değilsin",
                 "Kamu belum masuk papan skor", "Nie ma cię jeszcze w rankingu",
                 "Non sei ancora in classifica", "Ještě nejsi v žebříčku", "Še nisi na lestvici",
                 "Ešte nie si v rebríčku", "아직 순위에 없습니다"],
    "sunglasses": ["Сонцезахисні окуляри", "Солнечные очки", "Sunglasses", "Gafas de sol",
                   "Óculos de sol", "نظارة شمسية", "Sonnenbrille", "サングラス", "太阳镜",
                   "Lunettes de soleil", "Solbriller", "Güneş gözlüğü", "Kacamata hitam",
                   "Okulary przeciwsłoneczne", "Occhiali da sole", "Sluneční brýle",
                   "Sončna očala", "Slnečné okuliare", "선글라스"],
    "bubble": ["Бульбашка", "Пузырь", "Bubble", "Burbuja", "Bolha", "فقاعة", "Blase", "バブル",
               "泡泡", "Bulle", "Boble", "Baloncuk", "Gelembung", "Bańka", "Bolla", "Bublina",
               "Mehurček", "Bublina", "거품"],
    "cap": ["Кепка", "Кепка", "Cap", "Gorra", "Boné", "قبعة", "Mütze", "キャップ", "帽子",
            "Casquette", "Caps", "Şapka", "Topi", "Czapka", "Cappellino", "Kšiltovka", "Kapa",
            "Šiltovka", "모자"],
    "catch": ["Злови в польоті", "Поймай в полёте", "Catch it in flight", "Atrápalo en vuelo",
              "Pegue em pleno voo", "التقطه أثناء الطيران", "Im Flug fangen", "飛びながらキャッチ",
              "在飞行中接住", "Attrape-le en vol", "Fang den i lufta", "Uçarken yakala",
              "Tangkap saat terbang", "Złap w locie", "Prendilo in volo", "Chyť ho v letu",
              "Ujemi ga med letom", "Chyť ho v lete", "날면서 잡기"],
    "locked": ["ЗАБЛОКОВАНО", "ЗАКРЫТО", "LOCKED", "BLOQUEADO", "BLOQUEADO", "مقفل", "GESPERRT",
               "未解除", "未解锁", "VERROUILLÉ", "LÅST", "KİLİTLİ", "TERKUNCI", "ZABLOKOWANE",
               "BLOCCATO", "ZAMČENO", "ZAKLENJENO", "ZAMKNUTÉ", "잠김"],
    "unlocked": ["ВІДКРИТО", "ОТКРЫТО", "UNLOCKED", "DESBLOQUEADO", "DESBLOQUEADO", "مفتوح",
                 "FREIGESCHALTET", "解除済み", "已解锁", "DÉBLOQUÉ", "LÅST OPP", "AÇILDI", "TERBUKA",
                 "ODBLOKOWANE", "SBLOCCATO", "ODEMČENO", "ODKLENJENO", "ODOMKNUTÉ", "해제됨"],
}

INK = "#2e2240"
SHADOW = [0.18, 0.13, 0.25, 0.5]
# The least letter size a label is drawn at, canvas units: 12 CSS pixels on a phone 390 CSS
# pixels tall held landscape, the smallest screen the game is made for. Translated labels fit
# their words down to it and no further.
LEAST = 34


def rect(pos, size, **more):
    r = {"$type": "UiRect", "anchoredPosition": list(pos), "sizeDelta": list(size)}
    r.update(more)
    return r


def text(words, size, color=INK, align="MiddleCenter", bold=True, wrap=False):
    return {"$type": "Text", "text": words, "fontSize": size, "bold": bold, "color": color,
            "alignment": align, "wrap": wrap, "minFontSize": LEAST}


def localization(key):
    table = WORDS[key]
    assert len(table) == len(LANGS), key
    return dict({"$type": "Localization"}, **dict(zip(LANGS, table)))


def label(name, key, pos, size, font, color=INK, align="MiddleCenter", active=None, wrap=False):
    o = {"name": name}
    if active is not None:
        o["active"] = active
    o["components"] = [rect(pos, size), text(WORDS[key][2], font, color, align, wrap=wrap),
                       localization(key)]
    return o


def title(path, key, pos, size, font):
    """A white title over its shadow, as the other windows have."""
    x, y = pos
    return [
        {"name": "TitleShadow", "components": [
            rect((x + 3, y - 4), size), text(WORDS[key][2], font, SHADOW),
            {"$type": "TextShadow", "source": path + "/Title"}]},
        label("Title", key, pos, size, font, "#ffffff"),
    ]


def image(name, sprite, pos, size, active=None, **more):
    o = {"name": name}
    if active is not None:
        o["active"] = active
    o["components"] = [rect(pos, size), dict({"$type": "Image", "sprite": sprite}, **more)]
    return o


def close_button(component, pos):
    return {"name": "Close", "components": [
        rect(pos, (96, 96)), {"$type": "Image", "sprite": "sprites/ui/button_close"},
        {"$type": "Button", "onClick": {"object": ".", "component": component,
                                        "operation": "Close"}},
        # A back press (Escape, a pad's east button) closes the window too.
        {"$type": "BackClick"}]}


def shade():
    return {"name": "Shade", "components": [
        {"$type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"$type": "Image", "sprite": "sprites/ui/ui_dim", "bleed": True}, {"$type": "Blocker"}]}


def board_row():
    return {
        "comment": "One row of the leaderboard window: place, name and height on a plate, the "
                   "player's own row on a blue one. Written by tools/content/online_windows.py.",
        "name": "Row",
        "components": [rect((0, 0), (600, 60)),
                       {"$type": "BoardRow", "rank": "Rank", "playerName": "Name",
                        "score": "Score", "playerMark": "PlayerMark"}],
        "children": [
            image("Plate", "sprites/ui/result_row_plate", (0, 0), (600, 60)),
            image("PlayerMark", "sprites/ui/menu/board_row_player", (0, 0), (600, 60),
                  active=False),
            {"name": "Rank", "components": [rect((-248, 0), (84, 50)),
                                            text("1.", LEAST, INK, "MiddleRight")]},
            {"name": "Name", "components": [rect((-30, 0), (330, 50)),
                                            text("-", LEAST, INK, "MiddleLeft", bold=False)]},
            {"name": "Score", "components": [rect((220, 0), (136, 50)),
                                             text("0km", LEAST, INK, "MiddleRight")]},
        ],
    }


def leaderboard_window():
    top = [{"template": "menu/BoardRow", "name": "T%d" % i,
            "overrides": {"": {"UiRect": {"anchoredPosition": [-320, 250 - 66 * i]}}}}
           for i in range(10)]
    around = [{"template": "menu/BoardRow", "name": "A%d" % i,
               "overrides": {"": {"UiRect": {"anchoredPosition": [320, 250 - 66 * i]}}}}
              for i in range(5)]
    panel = {"name": "Panel", "components": [rect((0, -10), (1400, 1000)),
                                             {"$type": "Image", "sprite": "sprites/ui/panel_result"}],
             "children": title("Panel", "leaderboard", (0, 416), (700, 80), 50) + [
                 close_button("LeaderboardWindow", (610, 396)),
                 label("TopCaption", "top", (-320, 322), (560, 56), 34),
                 label("AroundCaption", "around", (320, 322), (560, 56), 34),
                 {"name": "Top", "components": [rect((0, 0), (0, 0))], "children": top},
                 {"name": "Around", "components": [rect((0, 0), (0, 0))], "children": around},
                 label("Empty", "empty", (-320, 0), (560, 60), LEAST, active=False),
                 label("Unranked", "unranked", (320, 120), (560, 96), LEAST, active=False,
                       wrap=True),
                 label("BestCaption", "best", (320, -110), (560, 56), 34),
                 {"name": "Best", "components": [rect((320, -190), (420, 96)),
                                                 {"$type": "Image",
                                                  "sprite": "sprites/ui/result_row_plate"}],
                  "children": [{"name": "Value", "components": [
                      rect((0, 2), (380, 80)), text("-", 52, INK)]}]},
                 {"name": "Offline", "active": False, "components": [rect((320, -320), (520, 110))],
                  "children": [
                      label("Badge", "offline", (0, 24), (400, 56), 36, "#c0392b"),
                      {"name": "LastSeen", "components": [rect((0, -34), (520, 48)),
                                                          text("", LEAST, INK, bold=False)]}]},
                 {"name": "Loading", "active": False, "components": [
                     rect((0, 0), (300, 80)), text("...", 60, INK)]},
             ]}
    return {
        "comment": "The menu's leaderboard window: the top ten, the rows around the player and "
                   "the player's own best; 'offline' with the last lists seen. Written by "
                   "tools/content/online_windows.py.",
        "name": "Leaderboard",
        "active": False,
        "components": [
            {"$type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"$type": "LeaderboardWindow",
             "topRows": ["Panel/Top/T%d" % i for i in range(10)],
             "aroundRows": ["Panel/Around/A%d" % i for i in range(5)],
             "loading": "Panel/Loading", "offline": "Panel/Offline",
             "lastSeen": "Panel/Offline/LastSeen", "empty": "Panel/Empty",
             "unranked": "Panel/Unranked", "bestValue": "Panel/Best/Value"}],
        "children": [shade(), panel],
    }


def achievement_row():
    return {
        "comment": "One achievement of the achievements window: its picture, name and how it is "
                   "earned, and whether it is unlocked with the date. Written by "
                   "tools/content/online_windows.py.",
        "name": "Row",
        "components": [rect((0, 0), (1040, 150)),
                       {"$type": "AchievementRow", "kind": "", "locked": "Locked",
                        "unlocked": "Unlocked", "date": "Unlocked/Date", "icon": "Icon"}],
        "children": [
            image("Plate", "sprites/ui/result_row_plate", (0, 0), (1040, 150)),
            image("Icon", "sprites/world/sunglasses", (-442, 0), (116, 116), preserveAspect=True),
            label("Name", "sunglasses", (-118, 28), (520, 60), 40, INK, "MiddleLeft"),
            label("Hint", "catch", (-118, -32), (520, 52), LEAST, "#6b5a7a", "MiddleLeft"),
            label("Locked", "locked", (345, 0), (340, 60), LEAST, "#8a7d96"),
            {"name": "Unlocked", "active": False, "components": [rect((345, 0), (350, 130))],
             "children": [
                 label("Caption", "unlocked", (0, 24), (350, 56), LEAST, "#2f9e44"),
                 {"name": "Date", "components": [rect((0, -32), (350, 48)),
                                                 text("", LEAST, INK, bold=False)]}]},
        ],
    }


def achievements_window():
    rows = []
    for i, kind in enumerate(["sunglasses", "bubble", "cap"]):
        rows.append({"template": "menu/AchievementRow", "name": kind.capitalize(), "overrides": {
            "": {"UiRect": {"anchoredPosition": [0, 170 - 170 * i]},
                 "AchievementRow": {"kind": kind}},
            "Icon": {"Image": {"sprite": "sprites/world/" + kind}},
            "Name": {"Text": {"text": WORDS[kind][2]},
                     "Localization": dict(zip(LANGS, WORDS[kind]))}}})
    panel = {"name": "Panel", "components": [rect((0, -10), (1160, 860)),
                                             {"$type": "Image", "sprite": "sprites/ui/panel_result"}],
             "children": title("Panel", "achievements", (0, 358), (640, 80), 50) + [
                 close_button("AchievementsWindow", (510, 340)),
                 {"name": "Rows", "components": [rect((0, -10), (0, 0))], "children": rows},
                 label("Offline", "offline", (0, -345), (440, 56), LEAST, "#c0392b", active=False),
             ]}
    return {
        "comment": "The menu's achievements window: the three bonus achievements, locked or "
                   "unlocked with the date. Written by tools/content/online_windows.py.",
        "name": "Achievements",
        "active": False,
        "components": [
            {"$type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"$type": "AchievementsWindow",
             "rows": ["Panel/Rows/Sunglasses", "Panel/Rows/Bubble", "Panel/Rows/Cap"],
             "offline": "Panel/Offline"}],
        "children": [shade(), panel],
    }


def menu_button(name, key, sprite, x, window):
    """A round button beside PLAY with its caption under it (for Menu.json's Canvas)."""
    return {"name": name, "components": [
        rect((x, -410), (128, 128)), {"$type": "Image", "sprite": sprite},
        {"$type": "Button", "onClick": {"object": window, "component": window.split("/")[-1] +
                                        "Window", "operation": "Open"}}],
        "children": [label("Caption", key, (0, -88), (310, 50), LEAST, "#ffffff")]}


OUTPUTS = {
    "menu/BoardRow.json": board_row,
    "windows/LeaderboardWindow.json": leaderboard_window,
    "menu/AchievementRow.json": achievement_row,
    "windows/AchievementsWindow.json": achievements_window,
}


formatted = generated.formatted


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--menu-buttons", action="store_true",
                        help="print the two menu buttons as JSON (for Menu.json's Canvas)")
    args = parser.parse_args()
    if args.menu_buttons:
        print(json.dumps([
            menu_button("LeaderboardButton", "leaderboard", "sprites/ui/menu/button_leaderboard",
                        -340, "Canvas/Leaderboard"),
            menu_button("AchievementsButton", "achievements",
                        "sprites/ui/menu/button_achievements", 340, "Canvas/Achievements")],
            ensure_ascii=False))
        return 0
    return generated.write_or_check(OUTPUTS, "online_windows.py", args.check)


if __name__ == "__main__":
    sys.exit(main())
