"""Helpers of tools/build_art.py: the cell canvas, the block lettering,
the screen-file encoder and a model of the magazine's screen player."""
